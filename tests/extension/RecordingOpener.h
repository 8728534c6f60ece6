#pragma once

#include "extension/CompanionOpener.h"

#include <QStringList>
#include <QUrl>

// Stands in for the desktop: keeps the URLs it was asked to open, in their encoded form.
class RecordingOpener final : public veltrane::CompanionOpener
{
public:
    void open(const QUrl &url) override { opened.append(QString::fromLatin1(url.toEncoded())); }
    QStringList opened;
};
