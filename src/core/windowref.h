#pragma once
// A window that values are handed to and from, named together with their
// types: Out is what it hands back when it closes (void: nothing), In what it
// is handed before it shows (NoInput: nothing). The reference is declared
// once, in the headless header beside those types, so that any folder can
// open the window without its widgets:
//
//   inline constexpr WindowRef<ChosenSupplier, SupplierSearch> kSupplierNames{"frmSupplierNames"};
//
// The window's folder registers it through the reference (the window class
// must take In and hand back Out, or the registration does not build), and a
// caller opens it through the reference (an input of another type, or a
// result taken as another type, does not build):
//
//   std::optional<ChosenSupplier> s = WindowRegistry::instance().openModal(kSupplierNames, SupplierSearch{text});

#include <QString>

#include <optional>

namespace qm {

// The input of a window that is handed nothing.
struct NoInput {};

namespace ui {
// What a window opened through a reference with an input is handed before it
// shows: the search text of a pick list, the authorisation that let it open.
template <class In>
class InputOf {
public:
    virtual ~InputOf() = default;
    virtual void takeInput(const In& input) = 0;
};

// The result a window hands back when it is opened modally.
template <class T>
class ResultOf {
public:
    virtual ~ResultOf() = default;
    const std::optional<T>& result() const { return m_result; }

protected:
    // Records the result; the window then closes itself.
    void setResult(T value) { m_result = std::move(value); }
    void clearResult() { m_result.reset(); }

private:
    std::optional<T> m_result;
};
}  // namespace ui

template <class Out, class In = NoInput>
class WindowRef {
public:
    using Result = Out;
    using Input = In;
    constexpr explicit WindowRef(const char* name) : m_name(name) {}
    QString name() const { return QString::fromLatin1(m_name); }

private:
    const char* m_name;
};

}  // namespace qm
