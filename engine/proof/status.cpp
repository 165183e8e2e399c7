/*
 * Records a failure in the application's current status, when there is one, and answers the
 * failure's class either way.
 */
#include "engine/proof/status.h"

#include "engine/proof/app_table.h"

namespace lingu::LINGU_INSTANCE_NS {

int32_t pr_fail(PrAppElem* app, int32_t number, int32_t cls, uint16_t fid) {
  return status_set(pr_status(app), number, cls, fid);
}

_PR_STATUS* pr_status(PrAppElem* app) { return app != nullptr ? app->status : nullptr; }

}  // namespace lingu::LINGU_INSTANCE_NS
