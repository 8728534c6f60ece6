#include "FaultPlan.h"
#include "MetadataRoutes.h"
#include "QuitOnSignal.h"
#include "ServiceState.h"
#include "ServiceStateFile.h"
#include "StandinServer.h"
#include "UpdateFeed.h"

#include <veltrane/BuildConfig.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace veltrane;

namespace {

// The help text takes the DOI lists from metadata; the six arg() strings fill %1 to %6 in order:
// demo e-mail, password, name, saved DOI, Crossref DOIs, resolver-only DOIs.
QString describe(const MetadataRoutes &metadata)
{
    return QStringLiteral(
               "Stand-in for the Veltrane dovadagraphy service, Crossref, the DOI resolver and "
               "the\n"
               "update host, on 127.0.0.1. The first line on standard output is\n"
               "  listening on http://127.0.0.1:<port>\n"
               "and the service runs until SIGTERM or SIGINT (exit status 0).\n"
               "\n"
               "Routes (route name in brackets, for --fault):\n"
               "  POST /Ajax/Login.php              [login]      email, password\n"
               "  POST /Ajax/InfoLogin.php          [infologin]  _vtSC\n"
               "  POST /Ajax/VTReferenceDoublon.php [doublon]    Reference ({\"DOI\": ...}), "
               "_vtSC\n"
               "  POST /Ajax/VTReferenceAjout.php   [ajout]      Reference (CSL-JSON object), "
               "_vtSC\n"
               "  POST /Ajax/VTGroupeLigneAjout.php [groupe]     IdRef, IdGps, _vtSC\n"
               "  POST /Ajax/VTDovadaLigneAjout.php [dovada]     IdRef, IdBi, _vtSC\n"
               "  POST /Ajax/VTReferenceNoteMaj.php [note]       IdRef, Note, _vtSC\n"
               "  GET /works/<doi>/transform/application/vnd.citationstyles.csl+json  [crossref]\n"
               "  GET /<doi>  [resolver]  CSL-JSON with \"Accept: "
               "application/vnd.citationstyles.csl+json\",\n"
               "              a landing page otherwise\n"
               "  GET /Extentions/Redezoduv.json  [manifest]  {\"version\", \"url\", \"notes\"}\n"
               "  GET /Extentions/Veltrane-<version>.AppImage  [installer]  a small file\n"
               "\n"
               "Scripts read form bodies (Content-Type application/x-www-form-urlencoded; %XX in\n"
               "either case; a bare \"+\" stays a plus sign) and always answer HTTP 200 with a "
               "JSON\n"
               "object: \"OK\", \"MSG\", and per script \"sessionCon\", \"prenomNom\", "
               "\"nbReferences\",\n"
               "\"nbDovadagraphies\", \"groupes\" [{\"IdGp\", \"Titre\"}], \"dovadagraphies\" "
               "[{\"IdBi\",\n"
               "\"Titre\"}], \"existe\", \"IdRef\", \"DOUBLON\", \"ID\", \"IDENT\" (e.g. "
               "Martin2021a), \"IdBiL\".\n"
               "A save whose DOI the account already holds answers \"OK\": false, \"DOUBLON\": "
               "true.\n"
               "\n"
               "Demo account: %1 / %2 (%3); it already holds the reference %4.\n"
               "Each account has three groups and two dovadagraphies.\n"
               "Crossref and resolver DOIs: %5\n"
               "Resolver-only DOIs: %6\n"
               "Any other DOI: 404.\n"
               "\n"
               "Faults, per route (several --fault flags combine):\n"
               "  delay=MS     hold the reply MS milliseconds (the request is handled at arrival)\n"
               "  status=CODE  answer with that HTTP status (the body stays, unless body= is "
               "given)\n"
               "  body=TEXT    answer with TEXT as the body; \\xHH stands for the byte HH\n"
               "  drop         close the connection without answering (after any delay)\n"
               "               (HTTP clients may resend a dropped GET on their own)\n"
               "\n"
               "Request log: one line per request as it arrives, before any delay:\n"
               "  <METHOD> <path as sent> <exact body>\n")
        .arg(QString::fromLatin1(ServiceState::DemoEmail),
             QString::fromLatin1(ServiceState::DemoPassword),
             QString::fromLatin1(ServiceState::DemoName),
             QString::fromLatin1(ServiceState::DemoSavedDoi), metadata.crossrefDois().join(u", "),
             metadata.resolverOnlyDois().join(u", "));
}

// Exit status 2 keeps setup failures apart from the status 0 of a signal-ended run; callers rely
// on it not returning.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "veltrane-standin: %s\n", qPrintable(message));
    std::exit(2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltrane-standin"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(build::ProjectVersion));

    // Both exist before the parser because the help text needs the metadata's DOI lists.
    ServiceState state;
    MetadataRoutes metadata;

    QCommandLineParser parser;
    parser.setApplicationDescription(describe(metadata));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port to listen on (0 or absent: a free port)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption logOption(QStringLiteral("request-log"),
                                       QStringLiteral("Append one line per request to FILE."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("Inject a fault: ROUTE:delay=MS, ROUTE:status=CODE, ROUTE:body=TEXT or "
                       "ROUTE:drop; ROUTE#N:... applies to the route's N-th request only. "
                       "Routes: %1.")
            .arg(FaultPlan::routeNames().join(u", ")),
        QStringLiteral("ROUTE:KIND[=VALUE]"));
    const QCommandLineOption accountOption(
        QStringLiteral("account"),
        QStringLiteral(
            "Add an account (the password runs to the next colon, the name is the rest)."),
        QStringLiteral("EMAIL:PASSWORD:NAME"));
    const QCommandLineOption versionOption(
        QStringLiteral("update-version"),
        QStringLiteral("Version published in the update manifest (default 99.0.0)."),
        QStringLiteral("V"), QStringLiteral("99.0.0"));
    const QCommandLineOption noUpdateOption(
        QStringLiteral("no-update"),
        QStringLiteral("Publish the project's own version (%1), so no update is offered.")
            .arg(QString::fromLatin1(build::ProjectVersion)));
    const QCommandLineOption notesOption(
        QStringLiteral("update-notes"),
        QStringLiteral("Release notes of the manifest; an empty TEXT publishes \"notes\": null."),
        QStringLiteral("TEXT"),
        QStringLiteral("Corrections et améliorations de la fenêtre d'import."));
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"),
        QStringLiteral("Keep accounts, sessions and references in DIR/%1 across runs (created "
                       "when missing). Without it the state lives in memory only.")
            .arg(QString::fromLatin1(ServiceStateFile::FileName)),
        QStringLiteral("DIR"));
    parser.addOptions({portOption, logOption, faultOption, accountOption, versionOption,
                       noUpdateOption, notesOption, dataDirOption});
    // process() answers --help and --version itself and exits, and rejects unknown options, before
    // any state is touched.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    bool portOk = false;
    // toUInt rejects signs and non-digits, but the range still needs checking: 70000 would pass
    // and the later quint16 cast would wrap it to 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        fail(QStringLiteral("--port expects a number from 0 to 65535"));

    std::unique_ptr<ServiceStateFile> stateFile;
    if (parser.isSet(dataDirOption)) {
        const QDir dir(parser.value(dataDirOption));
        // mkpath(".") creates the folder and any missing parents, and succeeds when it already
        // exists.
        if (!dir.mkpath(QStringLiteral(".")))
            fail(QStringLiteral("cannot create the folder %1").arg(dir.path()));
        stateFile = std::make_unique<ServiceStateFile>(
            dir.filePath(QString::fromLatin1(ServiceStateFile::FileName)));
        bool found = false;
        QString error;
        // A load error aborts the run rather than starting on partial state.
        if (!stateFile->load(state, &found, &error))
            fail(error);
        // Runs only on the --data-dir path, after load has filled the state.
        state.ensureDemoAccount();
    }

    FaultPlan faults;
    // Faults are added in flag order; the first malformed one stops the run before anything
    // listens.
    for (const QString &faultText : parser.values(faultOption)) {
        QString error;
        if (!faults.add(faultText, &error))
            fail(error);
    }
    for (const QString &accountText : parser.values(accountOption)) {
        const qsizetype first = accountText.indexOf(u':');
        const qsizetype second = first < 0 ? -1 : accountText.indexOf(u':', first + 1);
        // Rejected: no colon, an empty e-mail (first 0), no second colon, or an empty name (second
        // colon last). An empty password ("a@b::Ann") passes.
        if (first <= 0 || second < 0 || second == accountText.size() - 1)
            fail(QStringLiteral("--account expects EMAIL:PASSWORD:NAME, got %1").arg(accountText));
        // A false return is reported as an e-mail already taken, from the file, the demo account
        // or an earlier --account.
        if (!state.addAccount(accountText.left(first), accountText.mid(first + 1, second - first - 1),
                              accountText.mid(second + 1)))
            fail(QStringLiteral("--account %1: this e-mail address is already taken").arg(accountText));
    }
    // Handed over only after the --account entries are in the state.
    if (stateFile)
        state.keepIn(std::move(stateFile));
    // --no-update wins over --update-version, publishing the project's own version so no update is
    // offered.
    const QString version = parser.isSet(noUpdateOption)
                                ? QString::fromLatin1(build::ProjectVersion)
                                : parser.value(versionOption);

    // The state is passed by reference and must outlive the server; both live until main returns.
    StandinServer server(state, std::move(faults), UpdateFeed(version, parser.value(notesOption)));
    QString error;
    // Opened before listen(), so no request can be accepted before the log is ready.
    if (parser.isSet(logOption) && !server.openRequestLog(parser.value(logOption), &error))
        fail(error);
    if (!server.listen(quint16(port), &error))
        fail(error);
    // Per the help text, SIGTERM or SIGINT then end the event loop with status 0.
    QuitOnSignal quitOnSignal;

    // port() asks the bound socket, so with --port 0 the printed number is the free port actually
    // chosen.
    std::printf("listening on http://127.0.0.1:%u\n", unsigned(server.port()));
    // stdout is fully buffered when it is a pipe; flushing lets a parent process read this first
    // line at once.
    std::fflush(stdout);
    return app.exec();
}
