#pragma once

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
