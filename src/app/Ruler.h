// The rulers of a document window: a scale in the user's measurement unit along the page of the
// caret, with the page's margins set off from the text area. Editing indents, tabs and margins on
// the rulers comes with the ruler editing.
#pragma once

#include <QWidget>

namespace vel {

class TDocForm;

class TRuler final : public QWidget {
    Q_OBJECT
public:
    TRuler(TDocForm& form, Qt::Orientation orientation, QWidget* parent);
    Qt::Orientation Orientation() const { return orientation_; }
    // The thickness of the ruler across its length.
    int Thickness() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TDocForm& form_;
    Qt::Orientation orientation_;
};

} // namespace vel
