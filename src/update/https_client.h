#pragma once
// Reads a small file from, and downloads files into a folder from, an HTTPS server. Certificates are
// always checked (the system's authorities, plus any the caller adds); plain HTTP and redirects to it are
// refused. A download is written to a temporary file beside its target and renamed only once it is
// complete and, for files that are checked, found sound, so a broken transfer never leaves a file that
// looks usable.
//
// The calls wait for the transfer in a local event loop (the user interface keeps drawing); they need a
// QCoreApplication. User-interface thread only.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace cvm {

struct FetchResult {
    bool ok = false;
    bool notFound = false; // the server answered 404 (or 410): there is no such file
    QString error;         // the transfer's error text
    QByteArray data;       // get(): the body (at most maxBytes)
    QString path;          // download(): the file written
};

class HttpsClient {
public:
    // `extraAuthorities`: certificate authorities trusted besides the system's (a private server).
    explicit HttpsClient(QList<QSslCertificate> extraAuthorities = {}, int timeoutMs = 60000);
    ~HttpsClient();
    HttpsClient(const HttpsClient&) = delete;
    HttpsClient& operator=(const HttpsClient&) = delete;

    // The body of `url`; a longer body is cut at `maxBytes` (the transfer stops there).
    FetchResult get(const QUrl& url, qint64 maxBytes);
    // Downloads `url` into `targetPath`. `check` (may be empty) sees the whole body before the rename and
    // returns "" to accept it or why it refuses it; bodies larger than `maxBytes` are refused.
    FetchResult download(const QUrl& url, const QString& targetPath, qint64 maxBytes,
                         const std::function<QString(const QByteArray&)>& check = {});

private:
    struct Sink;
    FetchResult run(const QUrl& url, Sink& sink);

    std::unique_ptr<QNetworkAccessManager> nam_;
    QList<QSslCertificate> extra_;
    int timeoutMs_;
};

} // namespace cvm
