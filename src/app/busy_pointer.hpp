// The busy pointer over the program's windows for as long as a routine runs.
// The routines run on the one interface thread and the window does not
// answer meanwhile; the pointer says so. It goes away when the guard does,
// however the routine ends, an exception included.
#pragma once

namespace miaoyu::app {

class BusyPointer {
 public:
  BusyPointer();
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// Gives the user the normal pointer while an information box waits for an
// answer, within a busy routine; outside one it does nothing.
class NormalPointerForBox {
 public:
  NormalPointerForBox();
  ~NormalPointerForBox();
  NormalPointerForBox(const NormalPointerForBox&) = delete;
  NormalPointerForBox& operator=(const NormalPointerForBox&) = delete;

 private:
  bool lifted_;
};

}  // namespace miaoyu::app
