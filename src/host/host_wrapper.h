// A host that hands every call to another host. A host that changes some of
// what a machine does (a fault-injecting host, the fake host of the tests)
// derives from it and overrides only what it changes; everything else still
// reaches the host underneath.
#pragma once

#include "host/host.h"

namespace planx {

// Passes calls straight to the target with the same arguments and hands back its answers, keeping
// no state but the pointer. Calls travel one way: when the target calls one of its own methods,
// that does not come back up to an override in a class derived from this one. Wrappers can be
// stacked, as a wrapper is itself a Host.
class HostWrapper : public Host {
 public:
  // `target` must outlive the wrapper.
  explicit HostWrapper(Host* target) : target_(target) {}

  // Calls made through this pointer pass by the overrides of a derived class.
  Host* target() const { return target_; }

  int DefaultDriveLetter() const override { return target_->DefaultDriveLetter(); }
  void FollowNameCaseOf(int drive, std::string_view name) override {
    target_->FollowNameCaseOf(drive, name);
  }
  HostStatus OpenFile(int drive, std::string_view name, OpenMode mode, FileHandle* file) override {
    return target_->OpenFile(drive, name, mode, file);
  }
  HostStatus CreateFile(int drive, std::string_view name, FileHandle* file) override {
    return target_->CreateFile(drive, name, file);
  }
  HostStatus ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                      size_t* got) override {
    return target_->ReadFile(file, offset, buffer, count, got);
  }
  // Host::WriteFile ends up here too, so one override catches both ways of writing.
  HostStatus WriteFileCounted(FileHandle file, uint64_t offset, const void* buffer, size_t count,
                              size_t* written) override {
    return target_->WriteFileCounted(file, offset, buffer, count, written);
  }
  HostStatus CloseFile(FileHandle file) override { return target_->CloseFile(file); }
  // Host's own version answers 0, which would hide the target's errno. A derived class that fails
  // a file call itself must override this as well, or the errno of an earlier call shows through.
  int LastFileError() const override { return target_->LastFileError(); }
  void WatchFile(FileHandle file) override { target_->WatchFile(file); }
  // Asking uses up the target's notice: a change reported here is not reported again.
  bool TakeFileChange() override { return target_->TakeFileChange(); }
  bool SettledVersion(FileHandle file, FileVersion* version) override {
    return target_->SettledVersion(file, version);
  }

  // An extended key takes two calls, 0 and then its scan code, so an override must not slip
  // another key between them.
  int ReadKeyByte() override { return target_->ReadKeyByte(); }
  bool DiscardTypeAhead() override { return target_->DiscardTypeAhead(); }
  void WaitForInput(int max_ms) override { target_->WaitForInput(max_ms); }
  void Pause(int ms) override { target_->Pause(ms); }
  bool InputExhausted() const override { return target_->InputExhausted(); }
  bool KeysFollowReplay() const override { return target_->KeysFollowReplay(); }
  void InputEnded() override { target_->InputEnded(); }
  void SetClickMap(ClickMap map) override { target_->SetClickMap(map); }

  void Show(const Cell* cells, const CursorState& cursor) override { target_->Show(cells, cursor); }
  void Bell() override { target_->Bell(); }

  HostTime Now() override { return target_->Now(); }
  uint64_t Milliseconds() override { return target_->Milliseconds(); }

  uint8_t PrinterStatus(int port) override { return target_->PrinterStatus(port); }
  uint8_t PrinterWrite(int port, uint8_t byte) override {
    return target_->PrinterWrite(port, byte);
  }
  // Goes directly to the target's bulk send: an override of PrinterWrite alone does not see these
  // bytes.
  size_t PrinterWriteReady(int port, const uint8_t* bytes, size_t count) override {
    return target_->PrinterWriteReady(port, bytes, count);
  }
  PrintJobEnd PrinterJobEnd(int port) override { return target_->PrinterJobEnd(port); }

  bool ReserveWorkArea(size_t bytes) override { return target_->ReserveWorkArea(bytes); }
  int TerminationSignal() const override { return target_->TerminationSignal(); }
  bool EndAsked() const override { return target_->EndAsked(); }

 private:
  // Not owned, and fixed for the wrapper's life; it is used without a null check.
  Host* const target_;
};

}  // namespace planx
