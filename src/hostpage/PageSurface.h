#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace veltrane {

// What the controller needs of the web view: load the local page, run a script in it, hear
// when it has loaded and what it posts on the "controller" channel. Qt WebEngine sits behind
// it in the program, a recording page in the controller's tests.
class PageSurface : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads `page`; the page may read the files of its own folder and nothing else.
    virtual void load(const QUrl &page) = 0;
    // Runs `script` in the loaded page; its result is not wanted.
    virtual void runJavaScript(const QString &script) = 0;

signals:
    void loadFinished(bool ok);
    // The body the page posted, as the channel delivered it (text, number, object…).
    void messageReceived(const QVariant &body);
};

} // namespace veltrane
