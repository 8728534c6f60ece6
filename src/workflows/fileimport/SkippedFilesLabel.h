#pragma once

#include "workflows/fileimport/EntryReading.h"

#include <QLabel>

namespace veltrane {

// The files that gave no reference and why, in the error colour; hidden when there are none.
// The list page and the failed phase show it alike.
class SkippedFilesLabel : public QLabel
{
    Q_OBJECT

public:
    explicit SkippedFilesLabel(QWidget *parent = nullptr);

    void showSkipped(const QList<SkippedFile> &skipped);
};

} // namespace veltrane
