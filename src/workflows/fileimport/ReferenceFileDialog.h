#pragma once

#include <QStringList>

#include <optional>

class QFileDialog;
class QWidget;

namespace veltrane {

// The open dialog of the file import panel: several reference files, no folders, only ".bib",
// ".ris" and ".nbib" names in any letter case; the desktop's own dialog where Qt has one.
class ReferenceFileDialog
{
public:
    // Shows the dialog modally; the chosen files in the dialog's order, or no value when the
    // user cancelled.
    static std::optional<QStringList> choose(QWidget *parent);

    // Gives the dialog its title, confirm label, filter and selection mode.
    static void configure(QFileDialog &dialog);

    // For tests: the next choose() answers this (a list of files, or a cancel) at once, without
    // showing a dialog.
    static void answerNext(std::optional<QStringList> files);
};

} // namespace veltrane
