#pragma once

// The platform's ui folder holds the windows of the platform layer: the clerk's message boxes (this file),
// the sign-in kit's windows, the browser pane and its module loader, the calendar, and the keyboard and
// placement helpers every window uses. It is the platform's window library: it uses the platform's logic
// (login, net and the rest) and nothing of core, sales, receipts, services or app.

#include "platform/Clerk.h"

class QWidget;

// The clerk's message boxes: a "|" in a text starts a new line; Yes/No questions default to No.
namespace vexa::clerk {

class MessageBoxSink : public MessageSink {
  public:
    explicit MessageBoxSink(QWidget* parent = nullptr) : parent_(parent) {}
    using MessageSink::show;
    void show(const QString& text, const QString& title, Icon icon) override;

  private:
    QWidget* parent_;
};

class MessageBoxQuestion : public YesNoQuestion {
  public:
    explicit MessageBoxQuestion(QWidget* parent = nullptr) : parent_(parent) {}
    bool ask(const QString& text, const QString& title, Icon icon) override;

  private:
    QWidget* parent_;
};

} // namespace vexa::clerk
