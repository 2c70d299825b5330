// Registering a portable copy with the desktop in a private XDG data and config folder, checked with
// the desktop's own tools, and "-ui" removing exactly that: changed files, links and the user's
// other defaults stay; afterwards nothing of ours is left.
#include "services/install/DesktopIntegration.h"
#include "TestPaths.h"
#include "platform/Files.h"
#include "services/install/PortableCopy.h"
#include "services/settings/SettingsLocation.h"
#include "support/EngineFixture.h"

#include <cstdio>
#include <fstream>

namespace vel {
namespace {

// Returns what the command printed, without newlines and spaces at the end. The exit code is
// dropped, so callers that need it add "echo rc=$?". If the pipe cannot be opened the result is
// empty.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// A missing file reads as an empty string, the same as an empty one, so tests that care check for
// the file separately.
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Relative paths of the files and folders below root. They are sorted because the iterator
// promises no order, and two lists could otherwise differ for the same tree. Contents are not
// compared.
std::vector<std::string> TreeOf(const fs::path& root)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        out.push_back(entry.path().lexically_relative(root).string());
    std::sort(out.begin(), out.end());
    return out;
}

class DesktopIntegrationTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folders.dataHome = temp / "data";
        folders.configHome = temp / "config";
        // The space and the "$" both need quoting in a desktop entry's Exec line, so a plain copy
        // of the path would not pass.
        program = temp / "Velmoria Portable $x";
        fs::create_directories(program);
        fs::create_directories(folders.configHome);
        std::ofstream(program / "velmoria") << "binary";
        // The user already has a default for text files and a file of their own in the data folder.
        std::ofstream(folders.configHome / "mimeapps.list")
            << "[Default Applications]\ntext/plain=gedit.desktop;\n";
        fs::create_directories(folders.dataHome / "applications");
        std::ofstream(folders.dataHome / "applications" / "mine.desktop") << "[Desktop Entry]\n";
    }
    // Sets the XDG variables for this one command, so xdg-mime works on the private folders and
    // not on those of the person running the tests. /usr/share stays in the search path for the
    // system's own MIME data, and the empty desktop name keeps a running desktop's settings out.
    // Error output is dropped, so a failed query looks like an empty answer.
    std::string Xdg(const std::string& args)
    {
        return Shell("XDG_DATA_HOME='" + folders.dataHome.string() + "' XDG_CONFIG_HOME='"
            + folders.configHome.string() + "' XDG_DATA_DIRS='" + folders.dataHome.string()
            + ":/usr/share' XDG_CURRENT_DESKTOP= xdg-mime " + args + " 2>/dev/null");
    }
    TDesktopFolders folders;
    fs::path program;
};

TEST_F(DesktopIntegrationTest, InstallRegistersUsAndUninstallLeavesNothingOfOurs)
{
    // Taken after SetUp, so the user's own mine.desktop belongs to the state that the uninstall
    // has to bring back.
    const std::vector<std::string> before = TreeOf(temp.Path() / "data");
    const std::string mimeappsBefore = Read(folders.configHome / "mimeapps.list");
    const TDesktopInstallResult result = InstallDesktopIntegration(
        program / "velmoria", program, folders, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    ASSERT_TRUE(result.ok) << result.error;
    const fs::path entry = folders.dataHome / "applications" / "velmoria-portable.desktop";
    ASSERT_TRUE(fs::is_regular_file(entry));
    // The validator is silent about a good entry, so "rc=0" must be the whole output. Error output
    // is merged in, which makes a mere warning fail as well.
    EXPECT_EQ(Shell("desktop-file-validate '" + entry.string() + "' 2>&1; echo rc=$?"), "rc=0");
    const std::string text = Read(entry);
    // The "$" of the folder's name is escaped for the Exec rules, and that backslash once more as a
    // string value.
    std::string quoted = program.string();
    // The C++ literal stands for two backslashes, so the entry holds "Velmoria Portable \\$x".
    quoted.replace(quoted.find("$x"), 2, "\\\\$x");
    EXPECT_NE(text.find("Exec=\"" + quoted + "/velmoria\" %F\n"), std::string::npos) << text;
    // The entry has a second command that passes -p ahead of the files.
    EXPECT_NE(text.find("/velmoria\" -p %F\n"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(folders.dataHome / "icons/hicolor/scalable/apps/velmoria.svg"));

    EXPECT_EQ(Xdg("query default application/rtf"), "velmoria-portable.desktop");
    // This type belonged to gedit.desktop before the install; the end of the test checks that it
    // goes back there.
    EXPECT_EQ(Xdg("query default text/plain"), "velmoria-portable.desktop");
    // The desktop's MIME database knows our document types.
    EXPECT_TRUE(fs::exists(folders.dataHome / "mime/application/x-velmoria-project.xml"));

    // Installing again over our own files is allowed and lists the same entries.
    ASSERT_TRUE(InstallDesktopIntegration(program / "velmoria", program, folders, "<svg/>").ok);

    const TDesktopUninstallResult removed = UninstallDesktopIntegration(program, folders);
    EXPECT_TRUE(removed.manifestFound);
    EXPECT_TRUE(removed.kept.empty());
    EXPECT_EQ(TreeOf(temp.Path() / "data"), before);
    EXPECT_FALSE(fs::exists(program / kManifestName));
    EXPECT_TRUE(fs::exists(program / "velmoria"));
    // The earlier default comes back; nothing of ours is left in the defaults.
    const std::string mimeapps = Read(folders.configHome / "mimeapps.list");
    EXPECT_EQ(mimeapps.find("velmoria"), std::string::npos) << mimeapps;
    EXPECT_NE(mimeapps.find("text/plain=gedit.desktop;"), std::string::npos) << mimeappsBefore << "\n---\n"
                                                                             << mimeapps;
    // What remains as the default depends on the machine, perhaps another program or nothing, so
    // the test just rules out our own entry.
    EXPECT_NE(Xdg("query default application/rtf"), "velmoria-portable.desktop");
}

TEST_F(DesktopIntegrationTest, UninstallKeepsChangedFilesLinksAndWhatIsNotListed)
{
    ASSERT_TRUE(InstallDesktopIntegration(program / "velmoria", program, folders, "<svg/>").ok);
    const fs::path entry = folders.dataHome / "applications" / "velmoria-portable.desktop";
    const fs::path icon = folders.dataHome / "icons/hicolor/scalable/apps/velmoria.svg";
    const fs::path package = folders.dataHome / "mime/packages/velmoria.xml";
    // The user edited the entry; the icon was replaced by a link to a file of theirs; the manifest
    // was tampered with to name a file outside the XDG folders.
    std::ofstream(entry, std::ios::app) << "NoDisplay=true\n";
    const fs::path precious = temp / "precious.svg";
    std::ofstream(precious) << "<svg/>";
    // The old icon has to go first, since a link cannot be made over an existing name. The link's
    // target has the same text as the installed icon, so its hash would still match; being a link
    // is what must save it.
    fs::remove(icon);
    fs::create_symlink(precious, icon);
    // A manifest line is a kind, a hash and a path, parted by tabs. The hash is the right one for
    // this file, so a check of the content alone would let it be deleted; its place outside the
    // XDG folders has to prevent that.
    std::ofstream(program / kManifestName, std::ios::app)
        << "file\t" << ContentHash("<svg/>") << "\t" << precious.string() << "\n";

    const TDesktopUninstallResult result = UninstallDesktopIntegration(program, folders);
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_TRUE(fs::is_symlink(icon));
    EXPECT_TRUE(fs::exists(precious));
    // The package was left as installed, so it is removed even though other entries are kept.
    EXPECT_FALSE(fs::exists(package));
    EXPECT_TRUE(fs::exists(folders.dataHome / "applications" / "mine.desktop"));
    // The edited entry, the link and the file outside. mine.desktop is not in the manifest, so it
    // is not reported.
    EXPECT_EQ(result.kept.size(), 3u);
}

TEST_F(DesktopIntegrationTest, InstallRefusesToOverwriteAFileThatIsNotOurs)
{
    const fs::path entry = folders.dataHome / "applications" / "velmoria-portable.desktop";
    // A file under the very name we install to, with no manifest that claims it.
    std::ofstream(entry) << "[Desktop Entry]\nName=Something else\n";
    const TDesktopInstallResult result
        = InstallDesktopIntegration(program / "velmoria", program, folders, "");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("was not written by Velmoria"), std::string::npos);
    EXPECT_EQ(Read(entry), "[Desktop Entry]\nName=Something else\n");
    // A refused install leaves no manifest, so a later uninstall has nothing to claim the other
    // program's file with.
    EXPECT_FALSE(fs::exists(program / kManifestName));
}

TEST(PackagedDesktopEntry, IsValid)
{
    const fs::path entry = fs::path(VEL_SOURCE_DIR) / "resources/desktop/velmoria.desktop";
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_EQ(Shell("desktop-file-validate '" + entry.string() + "' 2>&1; echo rc=$?"), "rc=0");
}

// Works on the text of a mimeapps.list alone, without files or desktop tools.
TEST(MimeDefaults, AddAndRemoveKeepOtherEntries)
{
    const std::string list
        = "[Default Applications]\napplication/rtf=other.desktop;\nimage/png=eog.desktop;\n";
    const std::string added = AddMimeDefaults(list, "v.desktop", { "application/rtf", "text/plain" });
    // The match begins at the "=", so it also checks that our entry comes first among the programs
    // for that type, ahead of the earlier one.
    EXPECT_NE(added.find("application/rtf=v.desktop;"), std::string::npos);
    EXPECT_NE(added.find("[Added Associations]"), std::string::npos);
    EXPECT_NE(added.find("image/png=eog.desktop;"), std::string::npos);
    const std::string removed = RemoveMimeDefaults(added, "v.desktop", { "application/rtf", "text/plain" });
    // Searches the whole text, so our name must be gone from the added associations as well as
    // from the defaults.
    EXPECT_EQ(removed.find("v.desktop"), std::string::npos);
    EXPECT_NE(removed.find("image/png=eog.desktop;"), std::string::npos);
}

TEST(PortableCopy, DestinationRules)
{
    const fs::path home = std::getenv("HOME") ? fs::path(std::getenv("HOME")) : fs::path("/root");
    // Blanks around the path and the slash at its end are dropped. No program folder is added to
    // this path, unlike the three below.
    EXPECT_EQ(NormalizeInstallDestination("  /media/stick/  ", "/", "/x"), fs::path("/media/stick"));
    // The root, /opt and the home folder hold other things too, so a Velmoria folder is added
    // below them and the copy is not spread among their contents.
    EXPECT_EQ(NormalizeInstallDestination("/", "/", "/x"), fs::path("/Velmoria"));
    EXPECT_EQ(NormalizeInstallDestination("/opt", "/", "/x"), fs::path("/opt/Velmoria"));
    EXPECT_EQ(NormalizeInstallDestination(home.string(), "/", "/x"), home / "Velmoria");
    // An empty input takes the third argument as it is, with no folder added.
    EXPECT_EQ(NormalizeInstallDestination("", "/", "/x/y"), fs::path("/x/y"));
    EXPECT_EQ(PortableDestinationProblem("/opt/Velmoria", "/home/u/.local/share/velmoria/"),
        "A portable copy cannot be installed to this folder.");
    // A copy inside the data folder is refused; since the data folder is itself part of what is
    // copied, the copy would lie within its own source.
    EXPECT_NE(
        PortableDestinationProblem("/home/u/.local/share/velmoria/copy", "/home/u/.local/share/velmoria/"),
        "");
    EXPECT_EQ(PortableDestinationProblem("/media/stick/Velmoria", "/home/u/.local/share/velmoria/"), "");
}

// The copy's folder is made with the folders above it, a file in its place refuses it, and the settings
// file written beside the copied program reads as the settings in use.
TEST_F(DesktopIntegrationTest, PortableCopyFolderAndItsSettingsFile)
{
    // Neither stick nor Velmoria exists yet, so both levels have to be made.
    const fs::path dest = temp / "stick" / "Velmoria";
    ASSERT_TRUE(CreateInstallFolder(dest));
    EXPECT_TRUE(fs::is_directory(dest));
    std::ofstream(temp / "taken") << "a file";
    EXPECT_FALSE(CreateInstallFolder(temp / "taken"));

    ASSERT_TRUE(WritePortableSettings(dest));
    std::string text;
    std::error_code ec;
    ASSERT_TRUE(ReadFileBytes(dest / kSettingsFileName, text, ec));
    EXPECT_NE(text.find("[General]"), std::string::npos);
    EXPECT_FALSE(WritePortableSettings(temp / "taken")) << "no settings file inside a file";
}

TEST_F(DesktopIntegrationTest, PortableCopyCopiesProgramDataAndHelpAndAsksOnErrors)
{
    const fs::path data = temp / "userdata";
    fs::create_directories(data / "Templates");
    // A folder without files gives the copy no file that would create it on the way, so the list
    // must carry the folder itself.
    fs::create_directories(data / "Empty");
    std::ofstream(data / "Templates" / "Letter.rtf") << "{\\rtf1}";
    const fs::path help = temp / "help";
    fs::create_directories(help / "en");
    std::ofstream(help / "en" / "index.htm") << "<html/>";
    const fs::path dest = temp / "stick" / "Velmoria";
    // The program and the contents of the data folder go straight into dest, the help pages into a
    // help folder below it.
    const std::vector<TCopyPair> list = PortableCopyList(program / "velmoria", data, help, dest);
    int asked = 0;
    size_t last = 0;
    // The first callback is asked when an item fails; answering Abort here makes an unexpected
    // error end the copy and fail the assert. The second gets the number of items done, which must
    // reach the list's size.
    ASSERT_TRUE(RunCopyList(
        list,
        [&](const fs::path&) {
            ++asked;
            return TCopyAnswer::Abort;
        },
        [&](size_t done) {
            last = done;
            return true;
        }));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(last, list.size());
    EXPECT_EQ(Read(dest / "velmoria"), "binary");
    EXPECT_EQ(Read(dest / "Templates" / "Letter.rtf"), "{\\rtf1}");
    EXPECT_TRUE(fs::is_directory(dest / "Empty"));
    EXPECT_EQ(Read(dest / "help" / "en" / "index.htm"), "<html/>");

    // A destination file that cannot be written: Ignore goes on, Abort stops the copy.
    fs::remove(dest / "Templates" / "Letter.rtf");
    // A folder that is not empty now sits where the file should go. It blocks the copy whatever
    // rights the test runs with, which a read-only file would not do for root.
    fs::create_directories(dest / "Templates" / "Letter.rtf" / "blocker");
    // The progress callback may be left empty.
    EXPECT_TRUE(RunCopyList(list,
        [&](const fs::path&) {
            ++asked;
            return TCopyAnswer::Ignore;
        },
        {}));
    // One question for the blocked file and none for the others, though they exist from the first
    // run: files already at the destination are replaced without asking.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(RunCopyList(list,
        [&](const fs::path&) {
            ++asked;
            return TCopyAnswer::Abort;
        },
        {}));
    // The counter carries on from 1, so the aborted run asked once more and then stopped.
    EXPECT_EQ(asked, 2);
}

} // namespace
} // namespace vel
