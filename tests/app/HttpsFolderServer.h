// A local HTTPS server for tests: it serves the files of a folder's "www" subfolder with a
// self-signed certificate made for 127.0.0.1, which a test names as the one to trust.
#pragma once

#include "support/WaitUntil.h"

#include <QProcess>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace vel::test {

// A local HTTPS server with a certificate of its own, which the settings name as the one to trust.
class THttpsFolderServer {
public:
    explicit THttpsFolderServer(const std::filesystem::path& folder)
    {
        cert_ = folder / "cert.pem";
        const std::filesystem::path key = folder / "key.pem";
        const std::string make
            = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
              "subjectAltName=IP:127.0.0.1 -keyout '"
            + key.string() + "' -out '" + cert_.string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(make.c_str()), 0) << "openssl is needed";
        const QString script = QStringLiteral(
            "import http.server, ssl, sys, os\n"
            "os.chdir(sys.argv[1])\n"
            "srv = http.server.HTTPServer(('127.0.0.1', 0), http.server.SimpleHTTPRequestHandler)\n"
            "ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
            "ctx.load_cert_chain(sys.argv[2], sys.argv[3])\n"
            "srv.socket = ctx.wrap_socket(srv.socket, server_side=True)\n"
            "print(srv.server_address[1], flush=True)\n"
            "srv.serve_forever()\n");
        std::filesystem::create_directories(folder / "www");
        server_.start(QStringLiteral("python3"),
            { QStringLiteral("-c"), script, QString::fromStdString((folder / "www").string()),
                QString::fromStdString(cert_.string()), QString::fromStdString(key.string()) });
        // Python's start with the TLS module takes seconds of its own on a busy machine.
        if (server_.waitForReadyRead(kHangLimitMs))
            port_ = server_.readLine().trimmed().toInt();
    }
    ~THttpsFolderServer()
    {
        server_.kill();
        server_.waitForFinished();
    }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    const std::filesystem::path& Cert() const { return cert_; }
    int Port() const { return port_; }

private:
    QProcess server_;
    std::filesystem::path cert_;
    int port_ = 0;
};

} // namespace vel::test
