#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// How the program's logic talks to the clerk: messages and Yes/No questions, through small interfaces the
// windows implement with message boxes (platform/ui/ClerkDialogs.h) and the tests with recorders.
// A "|" in a text starts a new line of the box.
namespace vexa::clerk {

// Brand: the program's own picture (zun48) in place of a standard icon.
enum class Icon { None, Exclamation, Question, Information, Stop, Brand };

// One message as a value (title first, as the server link builds them).
struct Message {
    using Icon = clerk::Icon;
    QString title;
    QString text;
    Icon icon = Icon::Exclamation;
};

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void show(const QString& text, const QString& title = {}, Icon icon = Icon::None) = 0;
    void show(const Message& m) { show(m.text, m.title, m.icon); }
};

// A message as one line (a status bar): each "|" ends a sentence ("servidor|Verifique" reads "servidor.
// Verifique") or becomes a blank where the text goes on ("conexion|a Internet", "leer.|No").
QString oneLine(const QString& text);

// The sink of messages that no window routes itself: the application installs its message boxes here at
// start; until then (and in tests that install nothing) messages go to the warning log.
void setDefaultSink(MessageSink* sink);
MessageSink& defaultSink();

class YesNoQuestion {
  public:
    virtual ~YesNoQuestion() = default;
    // True for Yes. No is the default button: Enter, Escape or closing the box answer No.
    virtual bool ask(const QString& text, const QString& title, Icon icon) = 0;
};

// Recorders for tests and the simulator.
struct ShownMessage {
    QString text;
    QString title;
    Icon icon = Icon::None;
};

class RecordingMessages : public MessageSink {
  public:
    void show(const QString& text, const QString& title, Icon icon) override {
        shown.push_back({text, title, icon});
    }
    QStringList texts() const {
        QStringList out;
        for (const ShownMessage& m : shown)
            out << m.text;
        return out;
    }
    QVector<ShownMessage> shown;
};

class ScriptedQuestion : public YesNoQuestion {
  public:
    explicit ScriptedQuestion(bool answer = false) : answer(answer) {}
    bool ask(const QString& text, const QString& title, Icon icon) override {
        asked.push_back({text, title, icon});
        return answer;
    }
    bool answer;
    QVector<ShownMessage> asked;
};

} // namespace vexa::clerk
