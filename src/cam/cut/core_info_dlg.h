#pragma once
// The coreless-cutting dialog ("コアレス"): the pitch between the passes.
// OK checks it against the wire offset of the job: passes further apart
// than the wire's width would leave ribs of the core standing.
#include <string>

#include "platform/form.h"

namespace platform {
class Edit;
}

namespace qz {

class TCoreInfoDlg : public platform::Form {
 public:
  explicit TCoreInfoDlg(platform::Component* owner = nullptr);
  /// Fills the box with the last pitch of the run (the wire offset at first).
  void Prepare(double wireOffset);
  platform::Edit* PitchEdit() const;
  /// "" when the pitch is right (and stored in Pitch()), else the message.
  std::string CheckAndStore();
  double Pitch() const;

 private:
  double wire_ = 0;
};

}  // namespace qz
