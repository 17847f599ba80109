/*
 * Fetches files over HTTPS through one routine, run(), which get() and download() call with a Sink
 * that says where the bytes go and what happens at the size limit. run() waits in a local event
 * loop, drains the reply into the sink chunk by chunk and turns sink errors, transfer errors and
 * the HTTP status into one FetchResult. get() keeps the body in memory, while download() streams
 * it into a QSaveFile and commits that last.
 */
#include "update/https_client.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>

namespace cvm {

// Where the body goes while it arrives.
struct HttpsClient::Sink {
    qint64 maxBytes = 0;
    bool cutAtMax = false; // get(): stop quietly at maxBytes
    QByteArray memory;     // get(), and download() bodies that are checked
    // Off for downloads without a check, so a large file goes to disk without also filling memory.
    bool keepInMemory = true;
    QSaveFile* file = nullptr; // download()
    qint64 received = 0;
    QString error; // set by the sink itself (too large, write failed)
};

HttpsClient::HttpsClient(QList<QSslCertificate> extraAuthorities, int timeoutMs)
    : nam_(std::make_unique<QNetworkAccessManager>()), extra_(std::move(extraAuthorities)), timeoutMs_(timeoutMs)
{
    nam_->setStrictTransportSecurityEnabled(true);
}

HttpsClient::~HttpsClient() = default;

FetchResult HttpsClient::run(const QUrl& url, Sink& sink)
{
    FetchResult r;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        r.error = QStringLiteral("only HTTPS addresses are used: %1").arg(url.toDisplayString());
        return r;
    }
    QNetworkRequest req(url);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extra_.isEmpty())
        ssl.addCaCertificates(extra_);
    req.setSslConfiguration(ssl);
    // Redirects are followed only to HTTPS addresses.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Limits the time without any data, not the whole transfer; a slow download that keeps moving
    // is not cut off.
    req.setTransferTimeout(timeoutMs_);

    QNetworkReply* reply = nam_->get(req);
    QEventLoop loop;
    bool stoppedAtMax = false;
    // Runs on every readyRead and once more after the loop, so it must cope with having nothing to
    // read.
    auto take = [&] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300)
            return; // an error page, not the file
        while (reply->bytesAvailable() > 0 && sink.error.isEmpty() && !stoppedAtMax) {
            QByteArray chunk = reply->read(64 * 1024);
            // A body of exactly maxBytes passes. With a limit of 100000 in cutting mode, a first
            // chunk of 65536 is kept whole and a second of the same size is truncated to 34464;
            // otherwise the second one is an error.
            if (sink.received + chunk.size() > sink.maxBytes) {
                if (!sink.cutAtMax) {
                    sink.error = QStringLiteral("the file is larger than %1 bytes").arg(sink.maxBytes);
                    reply->abort();
                    return;
                }
                chunk.truncate(int(sink.maxBytes - sink.received));
                stoppedAtMax = true;
            }
            sink.received += chunk.size();
            if (sink.keepInMemory)
                sink.memory += chunk;
            if (sink.file && sink.file->write(chunk) != chunk.size()) {
                sink.error = sink.file->errorString();
                reply->abort();
                return;
            }
            if (stoppedAtMax)
                reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, so waiting for it would hang. User
    // input is held back to keep clicks from starting another operation meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Collects what arrived after the last readyRead.
    take();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order matters: abort() also leaves an error on the reply. The sink's own reason must win
    // over it, and a deliberate stop at the limit must count as success.
    if (!sink.error.isEmpty()) {
        r.error = sink.error;
    } else if (stoppedAtMax) {
        r.ok = true;
    } else if (reply->error() != QNetworkReply::NoError) {
        r.notFound = status == 404 || status == 410 || reply->error() == QNetworkReply::ContentNotFoundError;
        r.error = reply->errorString();
    } else if (status != 200) {
        r.error = QStringLiteral("the server answered %1 for %2").arg(status).arg(url.toDisplayString());
    } else {
        r.ok = true;
    }
    reply->deleteLater();
    return r;
}

FetchResult HttpsClient::get(const QUrl& url, qint64 maxBytes)
{
    Sink sink;
    sink.maxBytes = maxBytes;
    sink.cutAtMax = true;
    FetchResult r = run(url, sink);
    if (r.ok)
        r.data = sink.memory;
    return r;
}

FetchResult HttpsClient::download(const QUrl& url, const QString& targetPath, qint64 maxBytes,
                                  const std::function<QString(const QByteArray&)>& check)
{
    QSaveFile file(targetPath);
    FetchResult r;
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = QStringLiteral("%1: %2").arg(targetPath, file.errorString());
        return r;
    }
    Sink sink;
    sink.maxBytes = maxBytes;
    sink.keepInMemory = bool(check);
    sink.file = &file;
    r = run(url, sink);
    if (r.ok && check) {
        const QString refused = check(sink.memory);
        if (!refused.isEmpty()) {
            r.ok = false;
            r.error = refused;
        }
    }
    // Dropping the temporary file leaves any earlier file at targetPath as it was.
    if (!r.ok) {
        file.cancelWriting();
        return r;
    }
    // The rename happens here, after the transfer and the check, and can still fail; path is set
    // only once it has succeeded.
    if (!file.commit()) {
        r.ok = false;
        r.error = QStringLiteral("%1: %2").arg(targetPath, file.errorString());
        return r;
    }
    r.path = QFileInfo(targetPath).absoluteFilePath();
    return r;
}

} // namespace cvm
