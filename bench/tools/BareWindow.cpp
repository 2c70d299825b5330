// The toolkit's own floor for the first-paint benchmark: a bare Qt main window of about the size and
// make-up of the program's (menus, a toolbar, a status bar, a central widget that paints a page and
// some text), with none of the program's work. It writes the same trace lines as the program
// ("first document paint at tick ...", once its first frame has been painted and handed to the
// display; "main window shown"), so bench/first_paint.py times it the way it times the program.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

long long TickMs(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

long long MsSinceStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) { }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return -1;
    return TickMs(CLOCK_BOOTTIME) - (long long)(startTicks * 1000 / (unsigned long long)sysconf(_SC_CLK_TCK));
}

void Trace(const std::string& line)
{
    if (const char* path = std::getenv("VELMORIA_TRACE")) {
        if (FILE* file = std::fopen(path, "a")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    }
}

// Runs queued work once the outermost event being delivered has been handled, as the program does
// for its own first-paint line.
class TApp final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        if (--depth_ == 0 && !after_.empty()) {
            std::vector<std::function<void()>> work;
            work.swap(after_);
            for (auto& step : work)
                step();
        }
        return handled;
    }
    void WhenEventHandled(std::function<void()> work) { after_.push_back(std::move(work)); }

private:
    int depth_ = 0;
    std::vector<std::function<void()>> after_;
};

class TPage final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        const QRect page(40, 20, 612, 792);
        painter.fillRect(page, Qt::white);
        painter.setPen(Qt::black);
        for (int line = 0; line < 40; ++line)
            painter.drawText(page.left() + 72, page.top() + 96 + line * 16,
                QStringLiteral("The quick brown fox jumps over the lazy dog, line %1 of page one.")
                    .arg(line + 1));
        static bool traced = false;
        if (traced)
            return;
        traced = true;
        static_cast<TApp*>(QCoreApplication::instance())->WhenEventHandled([] {
            rusage usage {};
            getrusage(RUSAGE_SELF, &usage);
            Trace("first document paint at tick " + std::to_string(TickMs(CLOCK_MONOTONIC)) + " ms, "
                + std::to_string(MsSinceStart()) + " ms after the process start, 1 pages laid out, "
                + std::to_string(std::clock() * 1000 / CLOCKS_PER_SEC) + " ms of processor time, "
                + std::to_string(usage.ru_minflt + usage.ru_majflt) + " page faults");
        });
    }
};

} // namespace

int main(int argc, char** argv)
{
    TApp app(argc, argv);
    QMainWindow window;
    window.resize(1024, 720);
    const char* menus[]
        = { "&File", "&Edit", "&View", "&Insert", "F&ormat", "&Tools", "T&able", "&Window", "&Help" };
    for (const char* title : menus) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int item = 1; item <= 12; ++item)
            menu->addAction(QStringLiteral("Command %1").arg(item));
    }
    QToolBar* bar = window.addToolBar(QStringLiteral("Standard"));
    for (int button = 1; button <= 20; ++button)
        bar->addAction(QStringLiteral("B%1").arg(button));
    window.setCentralWidget(new TPage(&window));
    window.statusBar()->showMessage(QStringLiteral("Page 1 of 1000"));
    window.show();
    Trace("main window shown");
    return app.exec();
}
