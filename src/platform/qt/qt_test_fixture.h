// Test fixtures of the Qt adapters: a fresh application state and widget set
// for every test, and optionally one top-level form of a given client size.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/qt/widgetset.h"

namespace platform::qt {

class WidgetsetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Reset();
    static int argc = 1;
    static char name[] = "platform_qt_tests";
    static char* argv[] = {name, nullptr};
    ws = std::make_unique<Widgetset>(argc, argv);
  }
  void TearDown() override { ws.reset(); }
  std::unique_ptr<Widgetset> ws;
};

class FormFixture : public WidgetsetFixture {
 protected:
  FormFixture(int clientWidth, int clientHeight) : clientWidth_(clientWidth), clientHeight_(clientHeight) {}
  void SetUp() override {
    WidgetsetFixture::SetUp();
    form = std::make_unique<Form>();
    form->SetClientSize(clientWidth_, clientHeight_);
  }
  void TearDown() override {
    form.reset();
    WidgetsetFixture::TearDown();
  }
  std::unique_ptr<Form> form;

 private:
  int clientWidth_, clientHeight_;
};

}  // namespace platform::qt
