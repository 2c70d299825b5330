// Steps of the section-break, header-linkage and property work: the document properties, a section
// break's kind, two sections' formatting exchanged, a section's formatting taken from another, and a
// field's type and instruction.
#pragma once

#include "document/doc/Doc.h"
#include "editing/executor/TypedCommands.h"
#include "editing/sections/SectionState.h"
#include "editing/undo/SubOperation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TField;
class TSection;

// Exchanges the document properties with the stored record.
class TChangeDocPropsOperation final : public TSubOperation {
public:
    TChangeDocPropsOperation(TDoc& doc, TDocProperties props)
        : TSubOperation(doc)
        , Props(std::move(props))
    {
    }
    void Undo() override;

    TDocProperties Props;
};

// Exchanges the break kind of the section that ends at a paragraph.
class TChangeSectBreakOperation final : public TSubOperation {
public:
    TChangeSectBreakOperation(TDoc& doc, int32_t par, uint8_t kind)
        : TSubOperation(doc)
        , Par(par)
        , Kind(kind)
    {
    }
    void Undo() override;

    int32_t Par;
    uint8_t Kind;
};

// Exchanges the whole formatting of two sections.
class TExchangeSectFormattingOperation final : public TSubOperation {
public:
    TExchangeSectFormattingOperation(TDoc& doc, TSection* a, TSection* b)
        : TSubOperation(doc)
        , A(a)
        , B(b)
    {
    }
    void Undo() override;

    TSection* A;
    TSection* B;
};

// Gives a section the formatting of another (Redo), or back its own (Undo).
class TAssignSectOperation final : public TSubOperation {
public:
    TAssignSectOperation(TDoc& doc, TSection* target, TSection* source)
        : TSubOperation(doc)
        , Target(target)
        , Source(source)
    {
    }
    void Undo() override;
    void Redo() override;

    TSection* Target;
    TSection* Source;
    TSectionState Saved;

private:
    void Relayout();
};

// Exchanges a field's type and instruction.
class TChangeFieldPropsOperation final : public TSubOperation {
public:
    TChangeFieldPropsOperation(TDoc& doc, TField* field, uint8_t fieldType, std::u16string text)
        : TSubOperation(doc)
        , Field(field)
        , FieldType(fieldType)
        , Text(std::move(text))
    {
    }
    void Undo() override;

    TField* Field;
    uint8_t FieldType;
    std::u16string Text;
};

// Section breaks, document properties and field properties: dcChangeSectionBreak, dcSetDocProps,
// dcChangeFieldProps.
// The record of dcChangeSectionBreak: the paragraph that ends the section and the new break kind
// (0-3).
struct TChangeSectionBreakArgs {
    int32_t Par = 0;
    uint8_t Kind = 0;
};
template <> struct TCommandArgsOf<dcChangeSectionBreak> {
    using Type = TChangeSectionBreakArgs;
};
// The record of dcMergeSections: Target takes all the properties of Source, then the break between
// them goes.
struct TMergeSectionsArgs {
    TSection* Target = nullptr;
    TSection* Source = nullptr;
};
template <> struct TCommandArgsOf<dcMergeSections> {
    using Type = TMergeSectionsArgs;
};
// The record of dcSetDocProps.
struct TSetDocPropsArgs {
    const TDocProperties* Props = nullptr;
};
template <> struct TCommandArgsOf<dcSetDocProps> {
    using Type = TSetDocPropsArgs;
};
// The record of dcChangeFieldProps: the fields, their new type, and per field the text after the
// type's keyword (none or empty: the keyword alone).
struct TChangeFieldPropsArgs {
    const std::vector<TField*>* Fields = nullptr;
    uint8_t Type = 0;
    const std::vector<std::u16string>* Texts = nullptr;
};
template <> struct TCommandArgsOf<dcChangeFieldProps> {
    using Type = TChangeFieldPropsArgs;
};

void RegisterPropertyCommands();

} // namespace vel
