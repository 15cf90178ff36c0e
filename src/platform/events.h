#pragma once
// Event types shared by all components: key and mouse state travel with each
// event (never polled), and handlers are std::function members named after
// the event (OnClick, OnMouseDown, ...).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace platform {

class Component;
class Control;

/// Key and button state carried by an event: combine with '|'.
using ShiftState = unsigned;
enum : unsigned {
  ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64,
};

enum class MouseButton { mbLeft, mbRight, mbMiddle };

/// Whether p lies in r (right and bottom edges excluded).
inline bool PtInRect(const TRect& r, TPoint p) {
  return p.x >= r.Left && p.x < r.Right && p.y >= r.Top && p.y < r.Bottom;
}

enum class CloseAction { caNone, caHide, caFree, caMinimize };

enum class DragState { dsDragEnter, dsDragLeave, dsDragMove };

using NotifyEvent = std::function<void(Component* Sender)>;
using MouseEvent = std::function<void(Component* Sender, MouseButton Button, ShiftState Shift, int X, int Y)>;
using MouseMoveEvent = std::function<void(Component* Sender, ShiftState Shift, int X, int Y)>;
/// WheelDelta is +120 per notch away from the user.
using MouseWheelEvent =
    std::function<void(Component* Sender, ShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
/// Key is a virtual-key code (keys.h); setting it to 0 swallows the key.
using KeyEvent = std::function<void(Component* Sender, std::uint16_t& Key, ShiftState Shift)>;
/// Key is one CP932 byte; setting it to 0 swallows it.
using KeyPressEvent = std::function<void(Component* Sender, char& Key)>;
using CloseQueryEvent = std::function<void(Component* Sender, bool& CanClose)>;
using CloseEvent = std::function<void(Component* Sender, CloseAction& Action)>;
using DragOverEvent =
    std::function<void(Component* Sender, Component* Source, int X, int Y, DragState State, bool& Accept)>;
using DragDropEvent = std::function<void(Component* Sender, Component* Source, int X, int Y)>;
/// Files dropped from the desktop, in the drop's order (paths as CP932).
using DropFilesEvent = std::function<void(Component* Sender, const std::vector<std::string>& Files)>;

}  // namespace platform
