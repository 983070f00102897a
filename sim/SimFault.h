#pragma once
// The faults the simulated meter can show (SimMeter::Fault).
enum class SimFault {
  NoAnswer,          // no answer (the host times out)
  UnexpectedStatus,  // byte 2 of the answer is 0xEE, a value no command expects
  TruncatedAnswer,   // only the first 5 bytes of the answer arrive
  GarbageAnswer,     // the answer is a full report of pseudo-random bytes
  OversizedFile,     // a file answer fills the whole report without "<EOF>"
  Unplugged,         // the meter is not enumerated and every write to it fails
  StaysBusy,         // the polling commands answer "busy" for ever
};
