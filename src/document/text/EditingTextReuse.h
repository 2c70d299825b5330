// A reuse scope (see TParTextReuse) for a run of steps that may change paragraphs while it lives, as
// the rules looking at a typed word do: the kept characters of a paragraph serve again only while the
// paragraph is analysed and no paragraph was analysed since they were read, so a change (which leaves
// the paragraph unanalysed until it is laid out again) makes the next question read it afresh.
#pragma once

#include "document/text/TextExtraction.h"

namespace vel {

class TEditingParTextReuse {
public:
    TEditingParTextReuse();
    ~TEditingParTextReuse();
    TEditingParTextReuse(const TEditingParTextReuse&) = delete;
    TEditingParTextReuse& operator=(const TEditingParTextReuse&) = delete;

private:
    TParTextReuse reuse_;
    bool outer_;
};

} // namespace vel
