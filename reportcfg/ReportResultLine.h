#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>

// The diagnosis line of the pure-tone and noise-deafness blocks: a switch
// and its caption, the caption field usable only while the line is on.
namespace ReportResultLine {

template <class Block>
void load(Block &block, QPushButton *button, QLineEdit *edit)
{
    QString caption;
    const bool show = block.testResult(caption);
    button->setChecked(show);
    edit->setText(caption);
    edit->setEnabled(show);
}

template <class Block>
void apply(Block &block, QPushButton *button, QLineEdit *edit)
{
    block.setTestResult(button->isChecked(), edit->text());
    edit->setEnabled(button->isChecked());
}

} // namespace ReportResultLine
