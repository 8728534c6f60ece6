#pragma once

#include "extension/CompanionOpener.h"

namespace veltrane {

// Runs `xdg-open URL`, found through PATH, detached. The child gets /dev/null for standard
// input and output: our standard input carries the browser's frames and our standard output
// may carry nothing but replies, so a chatty opener must not touch either.
class XdgOpener final : public CompanionOpener
{
public:
    void open(const QUrl &url) override;
};

} // namespace veltrane
