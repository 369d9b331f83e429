/*
 * Satisfies the shared class with an empty Kept; kept_ stays null.
 */
#include "common/fault_stack.h"

namespace mirtak {

struct FaultStack::Kept {};

FaultStack::FaultStack() = default;

FaultStack::~FaultStack() = default;

}  // namespace mirtak
