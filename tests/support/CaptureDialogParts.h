// The parts of the capture dialog a test works with, found by their object names.
#pragma once

#include "capture/CapturePreview.h"

#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace klvr::test {

// The child of `parent` named `name`; null (with a warning naming it) when there is none.
template <typename T>
T* child(QWidget& parent, const QString& name)
{
    T* found = parent.findChild<T*>(name);
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

inline QPushButton* button(QWidget& dialog, int id)
{
    return child<QPushButton>(dialog, QStringLiteral("button%1").arg(id));
}
inline QComboBox* deviceList(QWidget& dialog) { return child<QComboBox>(dialog, QStringLiteral("combo1030")); }
inline CapturePreview* preview(QWidget& dialog) { return child<CapturePreview>(dialog, QStringLiteral("static1047")); }

} // namespace klvr::test
