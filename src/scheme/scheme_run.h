#pragma once
// Running a scheme straight into the model store: the time frame checked, the
// store filled from the elements (listed elements tabulated over the steps),
// then the same run and results transfer as a text model's.
#include <string>

#include "engine/engine.h"
#include "engine/number_text.h"
#include "scheme/scheme.h"

namespace quelta::scheme {

inline constexpr const char* kSchemeNotComplete = "Simulation scheme is not complete";
inline constexpr const char* kTimeValuesNotCorrect = "Time values are not correct";
inline constexpr const char* kTimestepZero = "Error: Timestep is zero!";
inline constexpr const char* kCannotRunBackwards = "Can not calculate simulation backwards";
inline constexpr const char* kNegativeTime = "Error: Negative time!";

// The message for a constant's value or a state's initial value that is not a plain number.
std::string notValidNumberMessage(const std::string& text);

// Fills the store from the scheme for the time frame already in the store
// (`starttime`, `endtime`, `timestep`, `ntime`): counts, sized arrays, names
// and expressions in element order, constant values and initial values, and
// every listed element's value at every step. On a value that is not a number
// (or two points with the same time that must be interpolated) returns false
// with the message; the store is then partly filled.
// `failed` (when given) receives the index of the element that could not be filled.
bool fillStoreFromScheme(const Scheme& s, engine::ModelStore& store, engine::NumberFormat fmt, std::string& message,
                         std::int32_t* failed = nullptr);

// The element a name of the model store stands for: its variable name, or the
// name of its change rate ("ChangeRateOf_" and the variable name), in normal
// form; -1 when none.
std::int32_t elementOfStoreName(const Scheme& s, const std::string& name);

// RunschemaClick after the readiness test and the time frame dialog: the
// three texts of TSetTime. Messages go to the engine's host. True when the run and the results transfer went through: `run`
// is then set, and the caller enables the Draw Graph commands. A stopped or
// failed run leaves `run` as it was; a value that is not a number leaves the
// store released.
bool RunScheme(const Scheme& s, engine::Engine& eng, const std::string& startText, const std::string& endText,
               const std::string& stepText, engine::NumberFormat fmt);

}  // namespace quelta::scheme
