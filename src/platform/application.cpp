#include "platform/application.h"

#include <algorithm>
#include <deque>
#include <map>

#include "platform/actions.h"
#include "platform/control.h"
#include "platform/form.h"
#include "platform/hint_text.h"
#include "platform/timer.h"

namespace platform {

namespace {
struct CursorShapeEntry {
  std::string name;
  TPoint hot_spot;
};

struct State {
  WidgetsetHooks* widgetset = nullptr;
  Form* main_form = nullptr;
  std::string title, help_file;
  std::deque<std::function<void()>> calls;
  std::vector<Control*> paints;
  bool terminated = false;
  std::int64_t now = 0;
  std::vector<Timer*> timers;
  std::vector<Form*> forms;
  Form* active_form = nullptr;
  int cursor = crDefault;
  std::map<int, CursorShapeEntry> cursors;
  int width = 1920, height = 1080;
  TPoint mouse;
};

State& S() {
  static State s;
  return s;
}
}  // namespace

void Application::SetWidgetset(WidgetsetHooks* hooks) { S().widgetset = hooks; }
WidgetsetHooks* Application::Widgetset() { return S().widgetset; }
Form* Application::MainForm() { return S().main_form; }
void Application::SetMainForm(Form* form) { S().main_form = form; }
const std::string& Application::Title() { return S().title; }
void Application::SetTitle(std::string title) { S().title = std::move(title); }
const std::string& Application::HelpFile() { return S().help_file; }
void Application::SetHelpFile(std::string path) { S().help_file = std::move(path); }

void Application::QueueCall(std::function<void()> call) { S().calls.push_back(std::move(call)); }

void Application::ProcessMessages() {
  State& s = S();
  if (s.widgetset) s.widgetset->ProcessEvents();
  // Bounded so that a call that keeps queueing itself cannot hang the pump.
  for (int guard = 0; guard < 100000; ++guard) {
    if (!s.calls.empty()) {
      auto call = std::move(s.calls.front());
      s.calls.pop_front();
      if (call) call();
      continue;
    }
    if (!s.paints.empty()) {
      Control* c = s.paints.front();
      s.paints.erase(s.paints.begin());
      c->Repaint();
      continue;
    }
    break;
  }
  Idle();
}

void Application::Idle() {
  State& s = S();
  if (s.main_form) UpdateActionsOf(*s.main_form);
  if (s.active_form && s.active_form != s.main_form) UpdateActionsOf(*s.active_form);
}

void Application::Terminate() { S().terminated = true; }
bool Application::Terminated() { return S().terminated; }
std::int64_t Application::Now() { return S().now; }

void Application::AdvanceTime(std::int64_t ms) {
  State& s = S();
  std::int64_t target = s.now + std::max<std::int64_t>(0, ms);
  for (;;) {
    Timer* next = nullptr;
    for (Timer* t : s.timers)
      if (t->Enabled() && t->Interval() > 0 && t->Due() <= target && (!next || t->Due() < next->Due())) next = t;
    if (!next) break;
    s.now = next->Due();
    next->Fire();  // re-arms itself
  }
  s.now = target;
}

static ShiftState& HeadlessKeys() {
  static ShiftState keys = 0;
  return keys;
}

ShiftState Application::KeyboardState() {
  if (WidgetsetHooks* ws = Widgetset()) return ws->KeyboardState();
  return HeadlessKeys();
}

void Application::SetHeadlessKeyboardState(ShiftState state) { HeadlessKeys() = state; }

static ShiftState& HeadlessButtons() {
  static ShiftState buttons = 0;
  return buttons;
}

ShiftState Application::ButtonState() {
  if (WidgetsetHooks* ws = Widgetset()) return ws->ButtonState();
  return HeadlessButtons();
}

void Application::SetHeadlessButtonState(ShiftState state) {
  HeadlessButtons() = state & (ssLeft | ssRight | ssMiddle);
}

void Application::Reset() {
  HeadlessKeys() = 0;
  HeadlessButtons() = 0;
  State& s = S();
  s.main_form = nullptr;
  s.calls.clear();
  s.paints.clear();
  s.terminated = false;
  s.now = 0;
  s.cursor = crDefault;
  s.mouse = {};
  s.width = 1920;
  s.height = 1080;
  s.active_form = nullptr;
  ResetApplicationHint();
}

void Application::RequestPaint(Control* control) {
  auto& p = S().paints;
  if (std::find(p.begin(), p.end(), control) == p.end()) p.push_back(control);
}

void Application::ForgetControl(Control* control) {
  auto& p = S().paints;
  p.erase(std::remove(p.begin(), p.end(), control), p.end());
}

void Application::RegisterTimer(Timer* timer) { S().timers.push_back(timer); }

void Application::UnregisterTimer(Timer* timer) {
  auto& t = S().timers;
  t.erase(std::remove(t.begin(), t.end(), timer), t.end());
}

int Screen::FormCount() { return static_cast<int>(S().forms.size()); }
Form* Screen::Forms(int index) { return S().forms.at(static_cast<std::size_t>(index)); }
Form* Screen::ActiveForm() { return S().active_form; }
int Screen::Cursor() { return S().cursor; }

void Screen::SetCursor(int cursor) {
  if (S().cursor == cursor) return;
  S().cursor = cursor;
  if (S().widgetset) S().widgetset->CursorChanged(cursor);
}

void Screen::SetCursorShape(int id, std::string name, TPoint hot_spot) {
  S().cursors[id] = {std::move(name), hot_spot};
}

std::string Screen::CursorShape(int id) {
  auto it = S().cursors.find(id);
  return it == S().cursors.end() ? std::string() : it->second.name;
}

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }
void Screen::SetSize(int width, int height) {
  S().width = width;
  S().height = height;
}
TPoint Screen::CursorPos() { return S().mouse; }
void Screen::SetCursorPos(TPoint p) { S().mouse = p; }

void Screen::AddForm(Form* form) { S().forms.push_back(form); }

void Screen::RemoveForm(Form* form) {
  State& s = S();
  s.forms.erase(std::remove(s.forms.begin(), s.forms.end(), form), s.forms.end());
  if (s.active_form == form) s.active_form = nullptr;
  if (s.main_form == form) s.main_form = nullptr;
}

void Screen::SetActiveForm(Form* form) { S().active_form = form; }

}  // namespace platform
