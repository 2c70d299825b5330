// The settings the document model asks for (the user's name, the folder of new documents, the
// encoding of new plain-text documents), read from the program's settings.
#pragma once

#include "document/interfaces/ShellServices.h"

namespace vel {

class TDocSettings final : public IDocSettings {
public:
    int32_t NewTextEncoding() const override;
    std::u16string UserName() const override;
    std::filesystem::path NewDocumentsFolder() const override;
    std::filesystem::path DefaultTableFileName() const override;
    bool ReadOnlyRefusalOff() const override;
};

} // namespace vel
