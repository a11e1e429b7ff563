/*
 * Keeps the one prompt that the whole program shares: an installed one if set, else the message
 * boxes.
 */
#include "userprompt.h"

#include <QMessageBox>

namespace {
MessageBoxPrompt s_boxes;
UserPrompt *s_installed = nullptr;
} // namespace

UserPrompt *UserPrompt::instance()
{
    return s_installed ? s_installed : &s_boxes;
}

void UserPrompt::install(UserPrompt *prompt)
{
    s_installed = prompt;
}

void MessageBoxPrompt::critical(const QString &title, const QString &text)
{
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

bool MessageBoxPrompt::confirm(const QString &title, const QString &text)
{
    // No is the default button, so pressing Enter straight away does not confirm.
    return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}
