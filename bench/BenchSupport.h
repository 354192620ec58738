// Shared by the benchmark programs: a prompt that answers nothing and asks no one.
#pragma once

#include "common/Prompt.h"

namespace klvr::bench {

class SilentPrompt : public Prompt {
public:
    Answer message(Icon, const QString&, Buttons) override { return Answer::Ok; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString existingFolder(const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<ImageSetChoice> imageSetDialog(const ImageSetOffer&) override { return {}; }
    bool confirmClose(const QString&) override { return true; }
};

} // namespace klvr::bench
