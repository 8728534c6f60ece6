#include "workflows/fileimport/ReferenceFileDialog.h"

#include <QFileDialog>
#include <QPointer>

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
    // The dialog's own event loop may delete the panel it belongs to (a link from the browser
    // opens another panel meanwhile), and the dialog with it: it lives on the heap and is
    // asked nothing once gone.
    const QPointer<QFileDialog> dialog = new QFileDialog(parent);
    configure(*dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    if (!accepted)
        return std::nullopt;
    return files;
}

void ReferenceFileDialog::answerNext(std::optional<QStringList> files)
{
    nextAnswer() = NextAnswer{true, std::move(files)};
}

} // namespace veltrane
