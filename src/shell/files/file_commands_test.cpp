#include "shell/files/file_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/drawing_file_v8.h"
#include "platform/actions.h"
#include "platform/menus.h"
#include "platform/paths.h"
#include "platform/safe_save.h"
#include "shell/window/built_main_window_fixture.h"

namespace qz {
namespace {

class FileCommandsTest : public testing_support::BuiltMainWindowTest {
 protected:
  // A version-8 file of one page with `lines` lines, written by the program.
  std::string WriteSample(const std::string& name, int lines) {
    TMDIChild doc;
    for (int i = 0; i < lines; ++i) doc.AddLine(1, 0, 1, 0, i, 10, i, 0);
    const std::string path = Path(name);
    EXPECT_EQ(WriteDrawingV8(doc, path), 1);
    return path;
  }
  int LiveElements(const TMDIChild& doc) {
    int n = 0;
    for (int i = 0; i < doc.ElementCount; ++i) n += doc.IsDeleted(i) ? 0 : 1;
    return n;
  }
};

TEST_F(FileCommandsTest, OpenReadsAVersion8FileIntoANewWindowAndRemembersIt) {
  const std::string path = WriteSample("a.ra8", 3);
  form().DrawFolder = "/elsewhere";
  responder().QueueDialogText(path);
  AcFileOpenExecute(form());

  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Caption, path);
  EXPECT_EQ(LiveElements(*doc), 3);
  EXPECT_FALSE(doc->Modified);
  ASSERT_EQ(form().MRUFiles.Count(), 1);
  EXPECT_EQ(form().MRUFiles.Items()[0], path);
  EXPECT_EQ(form().DrawFolder, dir_.string());
  // The dialog started in the drawing folder of the time.
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  EXPECT_EQ(responder().file_dialogs[0].initial_dir, "/elsewhere");

  // Opening it again brings its window to the front instead of a second one.
  OpenWindow(Path("other.ra8"));
  responder().QueueDialogText(path);
  AcFileOpenExecute(form());
  EXPECT_EQ(form().MDIChildCount(), 2);
  EXPECT_EQ(ActiveDrawingWindow(), doc);
}

TEST_F(FileCommandsTest, OpenOfAMissingFileSaysSoAndCancelDoesNothing) {
  responder().QueueDialogText(Path("none.ra8"));
  AcFileOpenExecute(form());
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, Path("none.ra8") + "\nmissing");  // the file named
  EXPECT_EQ(responder().shown[0].caption, "QZ");
  EXPECT_EQ(responder().shown[0].flags & platform::MB_ICONMASK, platform::MB_ICONSTOP);
  EXPECT_EQ(form().MDIChildCount(), 0);
  EXPECT_EQ(form().MRUFiles.Count(), 0);

  AcFileOpenExecute(form());  // no answer queued: cancelled
  EXPECT_EQ(form().MDIChildCount(), 0);
  EXPECT_EQ(responder().shown.size(), 1u);
}

TEST_F(FileCommandsTest, SaveAsVersion7ThenReopenGivesTheSameDrawing) {
  const std::string path = WriteSample("b.ra8", 4);
  OpenDrawingFile(form(), path);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  doc->Modified = 1;

  const std::string v7 = Path("b.RO7");
  responder().QueueDialogText(v7);
  RO7WriteItemClick(form());
  ASSERT_TRUE(platform::FileExists(v7));
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  EXPECT_EQ(responder().file_dialogs[0].file_name, Path("b.RO7"));
  EXPECT_EQ(responder().file_dialogs[0].default_ext, "RO7");
  // The export leaves the caption, the recent files and the modified flag.
  EXPECT_EQ(doc->Caption, path);
  EXPECT_TRUE(doc->Modified);
  EXPECT_EQ(form().MRUFiles.Items()[0], path);

  OpenDrawingFile(form(), v7);
  TMDIChild* back = ActiveDrawingWindow();
  ASSERT_NE(back, doc);
  // The version-7 reader names the converted drawing with the version-8 extension.
  EXPECT_EQ(back->Caption, Path("b.RA8"));
  EXPECT_EQ(LiveElements(*back), 4);
  EXPECT_EQ(form().MRUFiles.Items()[0], v7);

  // Exporting over the file asks first; No leaves it as it was.
  const auto before = std::filesystem::last_write_time(v7);
  const auto size = std::filesystem::file_size(v7);
  doc->AddLine(1, 0, 1, 0, 50, 10, 50, 0);
  form().MDIChildren(0)->Activate();
  responder().QueueDialogText(v7);
  responder().QueueAnswer(platform::IDNO);
  RO7WriteItemClick(form());
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(v7), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(v7), size);
  EXPECT_EQ(std::filesystem::last_write_time(v7), before);
}

TEST_F(FileCommandsTest, SaveAsAsksBeforeReplacingAndTakesTheNewName) {
  TMDIChild& doc = OpenWindow(Path("NONAME1.ra8"));
  doc.AddLine(1, 0, 1, 0, 0, 10, 0, 0);
  doc.Modified = 1;
  const std::string existing = WriteSample("taken.ra8", 1);

  responder().QueueDialogText(existing);
  responder().QueueAnswer(platform::IDNO);
  AcFileSaveAsExecute(form());
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, existing + "\nreplace?");
  EXPECT_EQ(doc.Caption, Path("NONAME1.ra8"));
  EXPECT_TRUE(doc.Modified);

  responder().QueueDialogText(existing);
  responder().QueueAnswer(platform::IDYES);
  AcFileSaveAsExecute(form());
  EXPECT_EQ(doc.Caption, existing);
  EXPECT_EQ(form().MDIChildren(0)->Caption(), existing);
  EXPECT_FALSE(doc.Modified);
  EXPECT_EQ(form().MRUFiles.Items()[0], existing);
  // The dialog proposed the file name of the caption.
  EXPECT_EQ(responder().file_dialogs[0].file_name, "NONAME1.ra8");
  EXPECT_EQ(responder().file_dialogs[0].default_ext, "ra8");

  auto check = std::make_unique<TMDIChild>();
  ASSERT_EQ(ReadDrawingV8(*check, existing), 1);
  EXPECT_EQ(LiveElements(*check), 1);
}

// Save As, the exports and the DXF output check their target once; the
// replace question goes by that check's answer, not by a second look at
// the path (which may have changed in between).
TEST_F(FileCommandsTest, TheReplaceQuestionGoesByTheSavesOneCheck) {
  const std::string taken = WriteSample("taken.ra8", 1);
  const std::string free = Path("free.ra8");
  const platform::SaveTarget onTaken = platform::CheckedSaveTarget(taken);
  const platform::SaveTarget onFree = platform::CheckedSaveTarget(free);
  std::filesystem::remove(taken);
  WriteSample("free.ra8", 2);

  responder().QueueAnswer(platform::IDNO);
  EXPECT_FALSE(MayReplace(form(), onTaken, "\nreplace?"));
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, taken + "\nreplace?");
  EXPECT_TRUE(MayReplace(form(), onFree, "\nreplace?"));
  EXPECT_EQ(responder().shown.size(), 1u) << "no file where the check found none";
  responder().QueueAnswer(platform::IDYES);
  EXPECT_TRUE(MayReplace(form(), onTaken, "\nreplace?"));
  EXPECT_EQ(responder().shown.size(), 2u);
}

TEST_F(FileCommandsTest, SaveWritesToTheCaptionWithoutAQuestion) {
  TMDIChild& doc = OpenWindow(Path("c.ra8"));
  auto* save = dynamic_cast<platform::Action*>(form().FindComponent("AcFileSave"));
  ASSERT_NE(save, nullptr);
  save->Update();
  EXPECT_FALSE(save->Enabled());
  doc.AddLine(1, 0, 1, 0, 0, 10, 0, 0);
  doc.Modified = 1;
  save->Update();
  EXPECT_TRUE(save->Enabled());

  save->Execute();
  EXPECT_TRUE(platform::FileExists(Path("c.ra8")));
  EXPECT_FALSE(doc.Modified);
  EXPECT_EQ(form().MRUFiles.Items()[0], Path("c.ra8"));
  EXPECT_TRUE(responder().shown.empty());
}

TEST_F(FileCommandsTest, ChangedDrawingAsksBeforeClosing) {
  TMDIChild& doc = OpenWindow(Path("d.ra8"));
  doc.Modified = 1;
  responder().QueueAnswer(platform::IDCANCEL);
  AcFileCloseExecute(form());
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, Path("d.ra8") + "\nsave?");
  EXPECT_EQ(form().MDIChildCount(), 1);

  responder().QueueAnswer(platform::IDNO);
  AcFileCloseExecute(form());
  platform::Application::ProcessMessages();
  EXPECT_EQ(form().MDIChildCount(), 0);
  EXPECT_FALSE(platform::FileExists(Path("d.ra8")));
}

TEST_F(FileCommandsTest, CommandsWithoutADrawingOnlyBeep) {
  for (void (*command)(TMainForm&) : {&AcFileSaveExecute, &AcFileSaveAsExecute, &AcFileCloseExecute,
                                      &AcFileAddExecute, &RO7WriteItemClick, &DO4WriteItemClick}) {
    const int before = responder().beeps;
    command(form());
    EXPECT_EQ(responder().beeps, before + 1);
  }
  EXPECT_TRUE(responder().file_dialogs.empty());
  EXPECT_EQ(form().MDIChildCount(), 0);
}

TEST_F(FileCommandsTest, NewNumbersByTheCountOfOpenWindows) {
  AcFileNewExecute(form());
  AcFileNewExecute(form());
  AcFileNewExecute(form());
  ASSERT_EQ(form().MDIChildCount(), 3);
  EXPECT_EQ(form().MDIChildren(0)->Caption(), DrawingPath(ConfigDlg->DrawFolderPath("NONAME1.ra8")));
  // NONAME1 closed: with NONAME2 and NONAME3 open, New makes another NONAME3.
  form().MDIChildren(0)->Close();
  platform::Application::ProcessMessages();
  ASSERT_EQ(form().MDIChildCount(), 2);
  AcFileNewExecute(form());
  ASSERT_EQ(form().MDIChildCount(), 3);
  EXPECT_EQ(ActiveDrawingWindow()->Caption, DrawingPath(ConfigDlg->DrawFolderPath("NONAME3.ra8")));
  EXPECT_FALSE(platform::FileExists(ConfigDlg->DrawFolderPath("NONAME3.ra8")));
}

// A new window's number can be that of a drawing saved before (in this run
// or an earlier one): its first Save asks instead of replacing that file,
// and once it has a file of its own, Save writes without a question.
TEST_F(FileCommandsTest, FirstSaveOfANewDrawingAsksBeforeReplacingADrawingOfItsName) {
  const std::string earlier = WriteSample("NONAME1.ra8", 3);
  AcFileNewExecute(form());
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->Caption, DrawingPath(earlier));
  doc->AddLine(1, 0, 1, 0, 0, 10, 0, 0);
  doc->Modified = 1;

  responder().QueueDialogCancel();
  AcFileSaveExecute(form());
  ASSERT_EQ(responder().file_dialogs.size(), 1u) << "Save asks for a name";
  auto check = std::make_unique<TMDIChild>();
  ASSERT_EQ(ReadDrawingV8(*check, earlier), 1);
  EXPECT_EQ(LiveElements(*check), 3) << "the earlier drawing is kept";
  EXPECT_TRUE(doc->Modified);

  const std::string mine = Path("mine.ra8");
  responder().QueueDialogText(mine);
  AcFileSaveExecute(form());
  EXPECT_EQ(doc->Caption, mine);
  check = std::make_unique<TMDIChild>();
  ASSERT_EQ(ReadDrawingV8(*check, earlier), 1);
  EXPECT_EQ(LiveElements(*check), 3);
  doc->AddLine(1, 0, 1, 0, 5, 10, 5, 0);
  doc->Modified = 1;
  AcFileSaveExecute(form());
  EXPECT_EQ(responder().file_dialogs.size(), 2u) << "its own file is written without a question";
  check = std::make_unique<TMDIChild>();
  ASSERT_EQ(ReadDrawingV8(*check, mine), 1);
  EXPECT_EQ(LiveElements(*check), 2);

  // A new drawing whose name is free is written there at once.
  AcFileNewExecute(form());
  TMDIChild* second = ActiveDrawingWindow();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, doc);
  second->Modified = 1;
  AcFileSaveExecute(form());
  EXPECT_EQ(responder().file_dialogs.size(), 2u);
  EXPECT_TRUE(platform::FileExists(second->Caption));
}

TEST_F(FileCommandsTest, OpenByExtension) {
  const std::string v8 = WriteSample("lower.ra8", 2);
  struct Case {
    const char* name;
    std::string path;
    bool opens;
  };
  const Case cases[] = {
      {"extension in lower case", v8, true},
      {"a DXF file that is not there opens nothing", Path("x.dxf"), false},
      {"an NC program that is not there opens nothing", Path("x.ncd"), false},
      {"DWF comes only from its menu", Path("x.DWF"), false},
      {"BMI comes only from its menu", Path("x.BMI"), false},
      {"title frame", Path("x.WK8"), false},
      {"no extension", Path("noext"), false},
      {"dot in the folder only", Path("dir.ra8/noext"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int windows = form().MDIChildCount();
    const int beeps = responder().beeps;
    responder().shown.clear();
    OpenDrawingFile(form(), c.path);
    EXPECT_EQ(form().MDIChildCount(), windows + (c.opens ? 1 : 0));
    EXPECT_EQ(responder().beeps, beeps + (c.opens ? 0 : 1));
    // A file that does not open is named in the message that says why.
    ASSERT_EQ(responder().shown.size(), c.opens ? 0u : 1u);
    if (!c.opens) {
      EXPECT_NE(responder().shown[0].text.find(c.path), std::string::npos);
    }
  }
  EXPECT_EQ(form().MRUFiles.Count(), 1);
}

TEST_F(FileCommandsTest, ADamagedFileLeavesNoWindowBehindAndIsNotRemembered) {
  const std::string path = Path("bad.ra8");
  std::ofstream(path, std::ios::binary) << "QZDRAW V8 but nothing else";
  // Also while the layer movie plays, which refuses an ordinary close.
  for (std::uint8_t movie : {0, 1}) {
    SCOPED_TRACE(movie);
    form().MovieRunning = movie;
    responder().shown.clear();
    OpenDrawingFile(form(), path);
    platform::Application::ProcessMessages();
    // No window carries the damaged file's name, so no save can write over it.
    EXPECT_EQ(form().MDIChildCount(), 0);
    EXPECT_EQ(ActiveDrawingWindow(), nullptr);
    EXPECT_EQ(form().MRUFiles.Count(), 0);
    EXPECT_EQ(responder().shown.size(), 1u);  // the reader's own message
  }
  form().MovieRunning = 0;
}

TEST_F(FileCommandsTest, RecentFileOfAnOpenDrawingFocusesItsWindow) {
  const std::string path = WriteSample("e.ra8", 1);
  OpenDrawingFile(form(), path);
  TMDIChild* first = ActiveDrawingWindow();
  OpenWindow(Path("f.ra8"));
  form().MRUFiles.AddFile(Path("f.ra8"));
  RefreshRecentFilesMenu(form());
  auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("MRUFileItem2"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->Visible());
  EXPECT_EQ(item->Caption(), "&2 " + path);
  EXPECT_EQ(nullptr, form().FindComponent("MRUFileItem3"));  // two entries only
  item->Click();  // the older entry: e.ra8
  EXPECT_EQ(form().MDIChildCount(), 2);
  EXPECT_EQ(ActiveDrawingWindow(), first);
  EXPECT_EQ(form().MRUFiles.Items()[0], path);
  // The caption must match exactly: another spelling opens a new window.
  MRUFilesClick(form(), Path("E.ra8"));
  EXPECT_EQ(form().MDIChildCount(), 3);
}

TEST_F(FileCommandsTest, AddAppendsTheFilesPagesAndMarksTheDrawingModified) {
  const std::string path = WriteSample("g.ra8", 2);
  TMDIChild& doc = OpenWindow(Path("h.ra8"));
  doc.AddLine(1, 0, 1, 0, 0, 10, 0, 0);
  doc.PushUndo(1, 0);
  doc.EndUndoStep();
  doc.Modified = 0;
  auto* add = dynamic_cast<platform::Action*>(form().FindComponent("AcFileAdd"));
  ASSERT_NE(add, nullptr);
  add->Update();
  EXPECT_TRUE(add->Enabled());

  responder().QueueDialogText(path);
  add->Execute();
  EXPECT_EQ(doc.PageCount(), 2);
  EXPECT_EQ(LiveElements(doc), 3);
  EXPECT_TRUE(doc.Modified);
  EXPECT_EQ(doc.UndoCount, 0);
  EXPECT_EQ(form().DrawFolder, dir_.string());

  // A file that is not there: the message, and the drawing stays as it is.
  responder().QueueDialogText(Path("gone.ra8"));
  add->Execute();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, Path("gone.ra8") + "\nmissing");
  EXPECT_EQ(doc.PageCount(), 2);
}

TEST_F(FileCommandsTest, DroppedAndHandedOverFilesOpenThroughTheMainWindow) {
  const std::string a = WriteSample("drop.ra8", 1);
  const std::string b = WriteSample("handed.ra8", 2);
  form().FilesDropped({a});
  form().CopyDataReceived(1, b);
  ASSERT_EQ(form().MDIChildCount(), 2);
  EXPECT_EQ(form().MDIChildren(0)->Caption(), a);
  EXPECT_EQ(ActiveDrawingWindow()->Caption, b);
  EXPECT_EQ(LiveElements(*ActiveDrawingWindow()), 2);
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// The captions of the File menu from the separator N3 to the end.
std::vector<std::string> AfterN3(TMainForm& form) {
  auto* n3 = dynamic_cast<platform::MenuItem*>(form.FindComponent("N3"));
  EXPECT_NE(n3, nullptr);
  std::vector<std::string> out;
  if (!n3) return out;
  platform::MenuItem* file = n3->Parent();
  for (int i = file->IndexOf(n3) + 1; i < file->Count(); ++i)
    out.push_back(file->Items(i)->Name() == "FileExitItem" ? "Exit" : file->Items(i)->Caption());
  return out;
}

TEST_F(FileCommandsTest, RecentFilesFollowN3WithASeparatorAndAnEntryMayReopenItself) {
  using Captions = std::vector<std::string>;
  form().MRUFiles.LoadFromIni(Path("none.ini"), "FileHistory");
  EXPECT_EQ(AfterN3(form()), (Captions{"Exit"}));  // no entries, no separator
  const std::string a = WriteSample("a&b.ra8", 1), b = WriteSample("b.ra8", 2);
  std::vector<int> made;
  form().MRUFiles.OnMenuItem = [&](TMRUFiles*, int index, platform::MenuItem* item) {
    made.push_back(index);
    EXPECT_EQ(index, item->Tag());
  };
  OpenDrawingFile(form(), a);
  OpenDrawingFile(form(), b);
  // "&" shows as itself; the newest first; the entries come before Exit.
  const std::string shownA = Path("a&&b.ra8");
  EXPECT_EQ(AfterN3(form()), (Captions{"-", "&1 " + b, "&2 " + shownA, "Exit"}));
  ASSERT_GE(made.size(), 2u);  // made from the last entry to the first
  EXPECT_EQ(made[made.size() - 2], 1);
  EXPECT_EQ(made.back(), 0);

  // Choosing the older entry reopens through its own click: the menu is
  // rebuilt meanwhile, and the item chosen lives on as another entry.
  platform::MenuItem* older = dynamic_cast<platform::MenuItem*>(form().FindComponent("MRUFileItem2"));
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(older->Hint(), "Opens " + a);
  older->Click();
  EXPECT_EQ(form().MRUFiles.Items()[0], a);
  EXPECT_EQ(AfterN3(form()), (Captions{"-", "&1 " + shownA, "&2 " + b, "Exit"}));
  EXPECT_EQ(older->Parent(), dynamic_cast<platform::MenuItem*>(form().FindComponent("N3"))->Parent());
  form().MRUFiles.OnMenuItem = nullptr;
}

}  // namespace
}  // namespace qz
