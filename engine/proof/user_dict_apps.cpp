/*
 * Registers and removes an application with the user-dictionary engine, one command block per
 * call, folding the engine's return codes into 0 or 8.
 */
#include "engine/proof/user_dict_apps.h"

#include <cstdlib>

#include "engine/userdict/command_facade.h"

namespace lingu::LINGU_INSTANCE_NS {

namespace {

// Runs one registry command in a zero-filled command block.
int32_t run(uint8_t command, uint16_t* application) {
  auto* request = static_cast<IcPdRequest*>(std::calloc(1, sizeof(IcPdRequest)));
  if (request == nullptr) return 8;
  request->command = command;
  request->application = *application;
  const int32_t rc = ICpd(nullptr, request);
  // After 8 the caller's number stays as it was; any other code writes back the block's number and
  // counts as success.
  if (rc != 8) *application = request->application;
  std::free(request);
  return rc == 8 ? 8 : 0;
}

}  // namespace

int32_t user_dict_register(uint16_t* number) {
  *number = 0;
  return run(kIcPdRegister, number);
}

int32_t user_dict_remove(uint16_t number) { return run(kIcPdRemove, &number); }

}  // namespace lingu::LINGU_INSTANCE_NS
