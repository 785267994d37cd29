#pragma once
// After a save, the next document: what a window that stays open does once
// its document is made, so that nothing the next user or a scanner types at
// once makes another one. See README.md ("After a save").

#include <QPointer>
#include <QWidget>
#include <initializer_list>

namespace qm::ui {

// The document is made and the window stays open for the next one (a
// pick-up given out, a float saved, a count posted, a run over the shop).
// Each of `chosenAgain`, the values every document needs (a tender, an
// operator, an amount, a run's scope and rate), is emptied: a line edit
// holds nothing, a list box shows no choice, a grid has no row current (an
// arrow key or a click chooses one). The keys go to `first`, its text
// selected. Until the operator types or chooses in the window again, what
// the window put back carries no Enter on to a command: Enter on a button
// that takes what the boxes hold presses nothing (its key, its letter and a
// click still give it).
void nextDocument(QWidget* first, std::initializer_list<QWidget*> chosenAgain = {});

// True while the window holds only what it put back after its last document
// (nextDocument), or what it kept after a save that stopped short
// (keptAfterSave): the operator has typed or chosen nothing in it since.
bool holdsOnlyWhatItPutBack(const QWidget* window);

// A save that stopped short of its end: the question it asks before it
// goes on (post the journal it wrote? transfer the transaction?) answered
// No or Esc, or the step that followed refused or failed. The document
// stays in the window as it was, and until the operator types or chooses in
// the window again it holds only what it kept (holdsOnlyWhatItPutBack): the
// question a save given again asks has No as its default, so that the Enter
// that gives the save again and the Enter after it change nothing. Only a
// command given on purpose (Post, or Yes chosen by its letter or a click)
// finishes it. The window's commands work as ever otherwise (an Enter on
// Search still lists).
void keptAfterSave(QWidget* window);

// The question a save asks before it goes on: true for Yes. Yes is the
// default, unless the window holds only what it kept after a save that
// stopped short (above): then No. Answered No, the window is kept so.
bool askToGoOn(QWidget* window, const QString& text, const QString& title);

// A save whose work goes on after its command has returned (a cycle count
// posted a moment later, on a timer): while one is alive for a window, the
// wait pointer shows and the window's commands that take what the boxes
// hold (its save first) are not given again, by any way: the key, the
// letter, a click or Enter does nothing. The keys typed meanwhile go into
// its boxes as ever; commands that abandon still run.
class SaveUnderWay {
public:
    explicit SaveUnderWay(QWidget* window);
    ~SaveUnderWay();
    SaveUnderWay(const SaveUnderWay&) = delete;
    SaveUnderWay& operator=(const SaveUnderWay&) = delete;

private:
    QPointer<QWidget> m_window;
};

// True while a SaveUnderWay is alive for the window (or the window the
// control sits in).
bool saveUnderWay(const QWidget* window);

}  // namespace qm::ui
