#include "workflows/fileimport/ReferenceFileDialog.h"

#include <QFileDialog>

namespace veltrane {

namespace {

struct NextAnswer
{
    bool set = false;
    std::optional<QStringList> files;
};

NextAnswer &nextAnswer()
{
    static NextAnswer answer;
    return answer;
}

} // namespace

void ReferenceFileDialog::configure(QFileDialog &dialog)
{
    dialog.setWindowTitle(QStringLiteral("Choisir des fichiers de références"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choisir"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Bracket patterns keep the filter blind to letter case in every dialog (Qt's own, GTK's,
    // the desktop portal's), where "*.bib" alone would hide "Refs.BIB" in some of them.
    dialog.setNameFilter(QStringLiteral("Références BibTeX, RIS, PubMed "
                                        "(*.[bB][iI][bB] *.[rR][iI][sS] *.[nN][bB][iI][bB])"));
}

std::optional<QStringList> ReferenceFileDialog::choose(QWidget *parent)
{
    if (NextAnswer &answer = nextAnswer(); answer.set) {
        answer.set = false;
        return std::exchange(answer.files, std::nullopt);
    }
    QFileDialog dialog(parent);
    configure(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}

void ReferenceFileDialog::answerNext(std::optional<QStringList> files)
{
    nextAnswer() = NextAnswer{true, std::move(files)};
}

} // namespace veltrane
