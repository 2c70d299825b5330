/*
 * Runs a print scheduler of the test's own inside one folder and hands its jobs back as files.
 * Start lays out the folder, writes the configuration, launches cupsd and adds a queue whose
 * backend script drops each job's document, options and title into the job folder. WaitForJobs
 * then polls that folder, while JobsHandedOver asks the server itself, so it also counts jobs the
 * backend has not finished. Both depend on a successful Start, and the destructor ends the
 * scheduler.
 */
#include "app/PrivateCups.h"

#include "support/WaitUntil.h"

#include <cups/cups.h>

#include <QTcpServer>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vel::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kLpadmin = "/usr/sbin/lpadmin";

// The backend: called without arguments it lists no devices; with a job it keeps the document (the
// file named after the options, or standard input), the options and the title beside each other,
// the document last so that a waiting test sees complete jobs only.
constexpr const char* kBackend = R"(#!/bin/sh
[ $# -eq 0 ] && exit 0
out="${DEVICE_URI#keep:}"
if [ -n "$6" ]; then cat "$6" > "$out/job-$1.part"; else cat > "$out/job-$1.part"; fi
printf '%s' "$5" > "$out/job-$1.options"
printf '%s' "$3" > "$out/job-$1.title"
mv "$out/job-$1.part" "$out/job-$1.pdf"
exit 0
)";

void WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, so a missing error log adds nothing to a
// message.
std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int FreePort()
{
    // Port 0 lets the system pick an unused port; the listener closes on return, which frees the
    // port for cupsd. A result of 0 means none was found.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool Run(const QString& program, const QStringList& arguments, std::string& error)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(kHangLimitMs) || process.exitCode() != 0) {
        error = program.toStdString() + " " + arguments.join(' ').toStdString() + ": "
            + process.readAll().toStdString();
        return false;
    }
    return true;
}

} // namespace

TPrivateCups::TPrivateCups(fs::path folder)
    : folder_(std::move(folder))
{
}

TPrivateCups::~TPrivateCups()
{
    if (cupsd_.state() != QProcess::NotRunning) {
        // A polite stop comes first and a kill only after ten seconds; the last wait collects the
        // killed process before the QProcess member is destroyed.
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000))
            cupsd_.kill();
        cupsd_.waitForFinished(5000);
    }
}

bool TPrivateCups::Installed()
{
    return fs::exists(kCupsd) && fs::exists(kLpadmin);
}

bool TPrivateCups::Start(std::string& error)
{
    if (!Installed()) {
        error = "cupsd is not installed (packages cups-daemon, cups-client)";
        return false;
    }
    port_ = FreePort();
    std::error_code ec;
    for (const char* sub :
        { "etc", "bin/backend", "bin/filter", "cache", "state", "spool", "tmp", "log", "jobs" })
        fs::create_directories(folder_ / sub, ec);
    // The scheduler's user (lp) must reach its spool folders through the test's folder.
    for (fs::path p = folder_; !p.empty() && p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add, ec);
    // ServerBin points into this folder, so cupsd looks for its helper programs here and needs the
    // system's own through this link.
    fs::create_symlink("/usr/lib/cups/daemon", folder_ / "bin/daemon", ec);
    // The file name is the URI scheme: a queue at "keep:/x/jobs" runs this script, which strips
    // "keep:" to learn where to write.
    const fs::path backend = folder_ / "bin/backend/keep";
    WriteText(backend, kBackend);
    // A backend readable by its owner alone runs as that owner, so it can write into the job folder.
    fs::permissions(backend, fs::perms::owner_all, ec);
    const std::string root = folder_.string();
    WriteText(folder_ / "etc/cupsd.conf",
        "Listen 127.0.0.1:" + std::to_string(port_)
            + "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    WriteText(folder_ / "etc/cups-files.conf",
        "ServerRoot " + root + "/etc\nServerBin " + root + "/bin\nCacheDir " + root + "/cache\nStateDir "
            + root + "/state\nRequestRoot " + root + "/spool\nTempDir " + root + "/tmp\nAccessLog " + root
            + "/log/access_log\nErrorLog " + root + "/log/error_log\nPageLog " + root
            + "/log/page_log\nUser lp\nGroup lp\nSystemGroup root\n");
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground, so the state of this QProcess tells whether the
    // scheduler itself still lives.
    cupsd_.start(kCupsd,
        { "-f", "-c", QString::fromStdString(root + "/etc/cupsd.conf"), "-s",
            QString::fromStdString(root + "/etc/cups-files.conf") });
    if (!cupsd_.waitForStarted(kHangLimitMs)) {
        error = "cupsd did not start";
        return false;
    }
    const QString server = QString::fromStdString(Server());
    // The scheduler answers once it listens: the queue is added as soon as it does.
    QStringList arguments { "-h", server, "-p", kQueue, "-E", "-v",
        QString::fromStdString("keep:" + JobFolder().string()) };
    // The -E after -p enables the queue and lets it accept jobs. Without a PPD the queue gets no
    // driver.
    if (!ppd.empty()) {
        WriteText(folder_ / "etc/queue.ppd", ppd);
        arguments << "-P" << QString::fromStdString((folder_ / "etc/queue.ppd").string());
    }
    bool added = false;
    // Attempts fail until cupsd listens, so their errors are dropped; the loop also stops once
    // cupsd has ended, as no later attempt could succeed.
    WaitUntil([&] {
        std::string ignored;
        added = Run(kLpadmin, arguments, ignored);
        return added || cupsd_.state() == QProcess::NotRunning;
    });
    if (!added && cupsd_.state() == QProcess::NotRunning) {
        error = "cupsd ended: " + cupsd_.readAll().toStdString() + ReadText(folder_ / "log/error_log");
        return false;
    }
    if (!added || !Run(kLpadmin, { "-h", server, "-d", kQueue }, error)) {
        // A failed second lpadmin call has already filled the error; it is empty when the queue
        // was never added, and then the log has to explain.
        if (error.empty())
            error = "the queue could not be added: " + ReadText(folder_ / "log/error_log");
        return false;
    }
    // The variable reaches programs started from here on; the call below sets the server for the
    // CUPS library in this process.
    setenv("CUPS_SERVER", Server().c_str(), 1);
    cupsSetServer(Server().c_str());
    return true;
}

std::vector<TPrivateCups::TJob> TPrivateCups::WaitForJobs(size_t count)
{
    std::vector<std::pair<int, fs::path>> found;
    WaitUntil([&] {
        found.clear();
        std::error_code ec;
        // For "job-12.pdf" the stem is "job-12" and the text from position 4 gives 12. Numbers
        // make job 9 sort before job 10, which file names would not.
        for (const auto& entry : fs::directory_iterator(JobFolder(), ec))
            if (entry.path().extension() == ".pdf")
                found.emplace_back(std::atoi(entry.path().stem().string().substr(4).c_str()), entry.path());
        return found.size() >= count;
    });
    std::vector<TJob> jobs;
    // Too few jobs in time give an empty list, not a partial one; surplus jobs are all returned,
    // so callers can check the exact size.
    if (found.size() < count)
        return jobs;
    std::sort(found.begin(), found.end());
    for (const auto& [id, pdf] : found) {
        // replace_extension changes the path it is called on, hence a copy for each neighbouring
        // file.
        fs::path options = pdf;
        fs::path title = pdf;
        jobs.push_back({ pdf, ReadText(options.replace_extension(".options")),
            ReadText(title.replace_extension(".title")) });
    }
    return jobs;
}

size_t TPrivateCups::JobsHandedOver() const
{
    cups_job_t* jobs = nullptr;
    // Asks for every user's jobs on all queues, finished ones included; a negative count means the
    // request failed and is reported as 0.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return count < 0 ? 0 : size_t(count);
}

} // namespace vel::test
