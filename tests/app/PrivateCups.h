// A print server of the test's own: cupsd started on a free local port with its own configuration
// and folders, holding one raw queue whose backend keeps every job's document and options in a
// folder (a "file:" device would write nothing there). The program and the tests reach it through
// CUPS_SERVER. Without cupsd the tests that need it are reported skipped, never passed.
#pragma once

#include <QProcess>
#include <filesystem>
#include <string>
#include <vector>

namespace vel::test {

class TPrivateCups {
public:
    static constexpr const char* kQueue = "VelTestQueue";

    explicit TPrivateCups(std::filesystem::path folder);
    ~TPrivateCups();

    // A printer description (PPD text) the queue gets, for tests that need the printer's papers and
    // their unprintable borders; set before Start. Without one the queue is raw.
    std::string ppd;

    // Whether cupsd and lpadmin are installed (packages cups-daemon, cups-client).
    static bool Installed();
    // Starts the server, adds the queue (the default destination) and points this process (and the
    // programs it starts) at it. The reason in `error` when it fails.
    bool Start(std::string& error);

    struct TJob {
        std::filesystem::path Document;
        std::string Options; // the options the backend was given ("media=... sides=...")
        std::string Title;
    };
    // Waits until at least `count` jobs have been kept; the jobs in job order (none when they never
    // came).
    std::vector<TJob> WaitForJobs(size_t count);
    // The jobs the server has been handed so far, kept or not: it knows of a job as soon as the
    // program has submitted it.
    size_t JobsHandedOver() const;
    std::filesystem::path JobFolder() const { return folder_ / "jobs"; }
    std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    std::filesystem::path folder_;
    QProcess cupsd_;
    int port_ = 0;
};

} // namespace vel::test
