// What opening a document needs of the program around it: the user's load options, the program's
// open flags, the encoding question of text files and its remembered answer. The program fills these
// in at start-up; tools and tests get working defaults (no questions asked beyond message boxes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vel {

class TWorkDoc;

// Program-wide open flags (bits of a 16-bit set the shell keeps while it opens documents).
enum TOpenFlag : uint16_t {
    ofReadOnly = 1u << 3, // open read-only (the open dialog's choice, a "!r" entry)
    ofTemplate = 1u << 5, // a template is being loaded
    ofNoCopyOffer = 1u << 6, // do not offer a copy when the file is in use
    ofFragment = 1u << 7, // the text read is a fragment without its final paragraph mark
};

// The user's options that loading reads.
struct TLoadSettings {
    bool ConfirmEveryTextEncoding = false; // ask for the encoding of every text file
    bool RestoreCaret = true; // open documents where the caret was saved
    int32_t DefaultTextEncoding = -1; // the settings' encoding for new text documents
};

// The encoding question of text files (a dialog with a preview in the program, a fake in tests).
class ITextEncodingDialog {
public:
    virtual ~ITextEncodingDialog() = default;
    // Shows the first bytes of the file with the proposed encoding; false on Cancel, else `chosen`
    // holds the user's encoding code.
    virtual bool AskEncoding(
        std::span<const uint8_t> bytes, int proposed, const std::u16string& fontName, int& chosen)
        = 0;
};

// The templates new documents are made from. Plain text and Write files take the template of their
// format when they are opened: its style sheet, its first page setup, its zoom and the format its text
// starts with.
class ITemplateSource {
public:
    virtual ~ITemplateSource() = default;
    // The template of new documents of that format (an open one borrowed, else a loaded copy); empty
    // when there is none.
    virtual TWorkDoc TemplateFor(int32_t format) = 0;
    // Whether the file lies in the templates folder (a template is read as it is, without a template).
    virtual bool IsInTemplatesFolder(const std::filesystem::path& file) const = 0;
};

struct TLoadEnvironment {
    TLoadSettings Settings;
    uint16_t OpenFlags = 0;
    // While above zero, loading shows no progress and asks no questions.
    int QuietWorkCounter = 0;
    ITextEncodingDialog* EncodingDialog = nullptr;
    // The program's templates (the document dispatcher); tools and tests without one read text files
    // in the model's default formats.
    ITemplateSource* Templates = nullptr;
    // The remembered answer of the encoding question: the file and the encoding last chosen.
    std::filesystem::path RememberedEncodingFile;
    int32_t RememberedEncoding = -1;
    // Files opened read-only because the user lacks the right to write them.
    std::vector<std::filesystem::path> ReadOnlyForRights;
};

TLoadEnvironment& LoadEnvironment();
// Back to the defaults (the engine does this at set-up and teardown).
void ResetLoadEnvironment();

} // namespace vel
