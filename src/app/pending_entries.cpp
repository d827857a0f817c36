// Main menu entries whose screens have not been built yet return at once.
#include "app/defaults_file.h"
#include "app/preface.h"
#include "charts/analysis_menu.h"
#include "data/data_file_viewer.h"
#include "data/station_menu.h"
#include "spaces/aws_menu.h"
#include "spaces/production_space_menu.h"

namespace tembrix {


}  // namespace tembrix
