#pragma once
// The main window that both operator programs stand on: the File menu
// (Save, Save As, Recall) and the Setup menu (one item per present card),
// the single-instance check, the card windows it opens, reloads, refreshes
// and frees, the remembered window places, the caption, the set-up file
// commands and the abnormal-termination shut-down. What differs between the
// programs is given once (OperatorProgram) or is the program's override.
#include <functional>

#include "AbnormalTermination.h"
#include "Forms.h"
#include "Menus.h"
#include "OperatorCardWindow.h"
#include "OperatorSetupFiles.h"
#include "WindowPlace.h"
#include "WindowPositionFile.h"

constexpr int OperatorMaxCards = PositionFileCards;

// What differs between the operator programs: texts, places, and the card
// binding and card windows as the program's globals hold them.
struct OperatorProgram {
  const char* captionName;       // "Tq31App", "Tq26P"
  const char* version;           // "1.00", "4.11"
  const char* logName;           // "Tq31App", "Tq26PApp"
  const char* configName;        // "TQ31CFG.CFG", "TQ26PCFG.CFG"
  const char* extension;         // "TQ31", "TQ26P"
  const char* positionFileName;  // "Tq31Last.pos", "Tq27Last.pos"
  const char* instanceMutexName;
  bool runFailBoxOwned;          // the second copy's box is owned by the main window
  WindowPlace* mainPlace;                          // the program's MainWindowPlace
  WindowPlace (*cardPlaces)[OperatorMaxCards];     // and its CardWindowPlaces
  int (*cardCount)();                              // 0..4
  bool (*simulating)();
  OperatorCardWindow* (*cardWindow)(int card);     // the card's open window, or null
  // The card sections of a set-up file, for the cards in use.
  void (*readCardSections)(const AnsiString& path);
  bool (*writeCardSections)(const AnsiString& path);  // false when a write failed
};

class TOperatorMainForm : public TForm, public OperatorSetupFiles {
 public:
  TOperatorMainForm(const FormSpec& look, const OperatorProgram& program);
  ~TOperatorMainForm() override;

  // The full shut-down; safe to call more than once.
  virtual void CloseDown() = 0;

  void Save1Click(TObject* sender);
  void SaveAs1Click(TObject* sender);
  void Recall1Click(TObject* sender);
  void CardSetupClick(int card);

  // Brings up a card's window: the open one to the front, else a new one
  // that sends the card's set-ups, coloured and at its remembered place.
  void OpenCardWindow(int card);
  // "Card n" is visible only for n up to the card count.
  void ShowCardMenus();
  // Opens the windows remembered as open that are not; every open window
  // sends its card's set-ups, loses its edited mark and takes the colours;
  // one remembered as open is placed and shown.
  void ReloadCardWindows();
  // Frees the windows the operator closed and gives the others the colours.
  void RefreshCardWindows();
  // Name + "  Ver " + version; "*" in front when edited; "  " + the set-up
  // file's base name; "  SIMULATION" while simulating.
  AnsiString CaptionText() const;
  // Sets the caption, then RefreshCardWindows.
  void UpdateCaption();
  void RememberWindowPositions();
  void ReadPositionFile();
  // The "was open" marks are written only while the program closes.
  void WritePositionFile();

  TMainMenu MainMenu;
  TMenuItem* File1;
  TMenuItem* Save1;
  TMenuItem* SaveAs1;
  TMenuItem* Recall1;
  TMenuItem* Setup1;
  TMenuItem* CardSetup[OperatorMaxCards];  // Card1Setup .. Card4Setup

 protected:
  void OnCreate() override;
  void OnCloseQuery(bool& canClose) override;

  // OperatorSetupFiles
  void ReadCardSections(const AnsiString& path) override { program_.readCardSections(path); }
  bool WriteCardSections(const AnsiString& path) override { return program_.writeCardSections(path); }
  void AfterSave() override;
  void AfterRecall() override;
  void EditedMarkChanged() override { UpdateCaption(); }
  HWND DialogOwner() override { return Handle(); }

  int CardCount() const { return program_.cardCount(); }
  OperatorCardWindow* CardWindow(int card) const { return program_.cardWindow(card); }
  // Makes the card's window, keeps it as the card's and lets it build its
  // panels.
  virtual OperatorCardWindow* CreateCardWindow(int card) = 0;
  // Frees the card's window, if any, and empties its slot.
  virtual void FreeCardWindow(int card) = 0;

  // The first steps of the start-up: the log (folder "\SYSTEM\ERLOGS\"),
  // the abnormal-termination handler with CloseDown, the PC report.
  void StartLogAndHandler();
  // The colours the card windows are given from now on.
  void TakeColours(TColor panelColour, TColor valueColour, TColor labelColour);
  // The first steps of the shut-down: ShuttingDown set, 100 ms for a poll
  // in progress to end, the places remembered, the position file and the
  // configuration file written.
  void SaveAtCloseDown();
  // Calls act for each card window still open; a window the operator has
  // closed is freed on the way.
  void ForEachOpenCardWindow(const std::function<void(int card, OperatorCardWindow& window)>& act);
  // The poll's walk: as ForEachOpenCardWindow, but it stops as soon as the
  // program starts closing.
  void PollOpenCardWindows(const std::function<void(int card)>& poll);

  const OperatorProgram program_;

 private:
  WindowPlace& CardPlace(int card) { return (*program_.cardPlaces)[card]; }
  void PlaceCardWindow(int card, OperatorCardWindow& window);

  TColor panelColour_ = 0, valueColour_ = 0, labelColour_ = 0;
  bool refreshing_ = false;
  TerminationShutDown terminationShutDown_;
};
