/*
 * Serves canned replies over TLS so that a client can be tested without a real site.
 * TestCertificates::make has to succeed first, because the TlsTestServer constructor takes the
 * server certificate and key from it, while the authority is meant for the client's list of
 * trusted issuers. After that, work happens in Qt signal handlers: a new connection goes to serve,
 * which gathers the request, looks its path up in the table filled by put, writes the reply and
 * closes. The paths are also logged in requests, so a test can check what was asked for as well as
 * what was answered.
 */
#pragma once
// An HTTPS server that lives only for a test: a certificate authority and a server certificate for
// 127.0.0.1 are made with the openssl program into a temporary folder, and a QSslServer answers GET
// requests from a table of paths. It runs on the test's thread; the client's waiting loop drives it.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace cvm::test {

// Holds the key material together with the folder it was made in; the folder and its files are
// removed with the object.
struct TestCertificates {
    QTemporaryDir dir;
    QSslCertificate authority, server;
    QSslKey key;
    QString error;

    // Stops at the first step that fails and returns false with the reason in error. The
    // certificate and key members are filled only after all openssl runs have succeeded.
    bool make()
    {
        const QString d = dir.path();
        QFile ext(d + QStringLiteral("/ext.cnf"));
        if (!ext.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("ext.cnf"));
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        // Closing flushes the text to disk before openssl reads the file.
        ext.close();
        // With -nodes the private keys are written unencrypted, so openssl asks for no pass phrase
        // and QSslKey can read the file without one.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // The order matters: the third run signs srv.csr with ca.pem and ca.key, so it needs the
        // output of the first two. The || chain skips the remaining runs once one has failed.
        if (!run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                 QStringList{QStringLiteral("-keyout"), d + QStringLiteral("/ca.key"), QStringLiteral("-out"),
                             d + QStringLiteral("/ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                             QStringLiteral("-subj"), QStringLiteral("/CN=Update test CA"), QStringLiteral("-addext"),
                             QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                             QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}) ||
            !run(QStringList{QStringLiteral("req")} + ec +
                 QStringList{QStringLiteral("-keyout"), d + QStringLiteral("/srv.key"), QStringLiteral("-out"),
                             d + QStringLiteral("/srv.csr"), QStringLiteral("-subj"),
                             QStringLiteral("/CN=127.0.0.1")}) ||
            !run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), d + QStringLiteral("/srv.csr"),
                  QStringLiteral("-CA"), d + QStringLiteral("/ca.pem"), QStringLiteral("-CAkey"),
                  d + QStringLiteral("/ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                  d + QStringLiteral("/srv.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                  QStringLiteral("-extfile"), d + QStringLiteral("/ext.cnf")}))
            return false;
        // fromPath gives an empty list when it finds no readable certificate, so both lists are
        // tested before front() is used.
        const auto ca = QSslCertificate::fromPath(d + QStringLiteral("/ca.pem"));
        const auto srv = QSslCertificate::fromPath(d + QStringLiteral("/srv.pem"));
        QFile k(d + QStringLiteral("/srv.key"));
        if (ca.isEmpty() || srv.isEmpty() || !k.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("reading the certificates"));
        authority = ca.front();
        server = srv.front();
        // The algorithm named here must match the key type requested above; a mismatch gives a
        // null key.
        key = QSslKey(k.readAll(), QSsl::Ec, QSsl::Pem);
        if (key.isNull())
            return fail(QStringLiteral("reading the key"));
        return true;
    }

private:
    // Also fails when openssl cannot be started or takes longer than 30 seconds. The error holds
    // the full command line and what openssl wrote to its error output.
    bool run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return fail(QStringLiteral("openssl ") + args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                        QString::fromLocal8Bit(p.readAllStandardError()));
        return true;
    }
    // Returns false in every case so that a caller can record the reason and leave in one
    // statement.
    bool fail(const QString& what)
    {
        error = what;
        return false;
    }
};

class TlsTestServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
    };

    // The certificate and key are copied into the configuration, so certs need not outlive this
    // call.
    explicit TlsTestServer(const TestCertificates& certs)
    {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(certs.server);
        conf.setPrivateKey(certs.key);
        // The server asks the client for no certificate; only the client verifies its peer.
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(conf);
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left.
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                serve(static_cast<QSslSocket*>(s));
        });
        // Port 0 lets the system pick a free port, which base() then reads back.
        listening_ = server_.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return listening_; }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()); }
    // A second put for the same path replaces the reply, which lets a test change the server's
    // answer between two checks.
    void put(const QByteArray& path, QByteArray body, int status = 200) { files_[path] = {status, std::move(body)}; }
    // Every path asked for, in order.
    QList<QByteArray> requests;

private:
    void serve(QSslSocket* s)
    {
        // The request may arrive in several pieces. The handler shares ownership of this buffer,
        // so it lives as long as the connection's handler does.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QIODevice::readyRead, s, [this, s, buffer] {
            *buffer += s->readAll();
            const int end = int(buffer->indexOf("\r\n\r\n"));
            if (end < 0)
                return;
            // The request line "GET /a HTTP/1.1" splits into three parts and the second, "/a", is
            // the key. It is compared as sent, still percent-encoded.
            const QList<QByteArray> first = buffer->left(int(buffer->indexOf("\r\n"))).split(' ');
            const QByteArray path = first.size() >= 2 ? first[1] : QByteArray();
            requests.append(path);
            const auto it = files_.constFind(path);
            const Reply r = it != files_.constEnd() ? *it : Reply{404, QByteArray("not here")};
            QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Not Found") +
                             "\r\nContent-Length: " + QByteArray::number(r.body.size()) +
                             "\r\nConnection: close\r\n\r\n" + r.body;
            s->write(out);
            // The socket closes after the pending reply has been written, so the body is not cut
            // off.
            s->disconnectFromHost();
            buffer->clear();
        });
    }

    QSslServer server_;
    bool listening_ = false;
    QHash<QByteArray, Reply> files_;
};

} // namespace cvm::test
