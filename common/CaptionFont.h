// The bold "Tahoma" of the watermarks, the on-screen captions and the printed page. Where
// Tahoma is not installed the font matcher falls back to the sans-serif family. Callers
// set the size (and italic) their surface needs.
#pragma once

#include <QFont>

namespace klvr {

inline QFont BoldTahoma()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    return font;
}

} // namespace klvr
