// qvdata: imports and exports the days of the daily files as CSV.
#include <cstdio>

#include "qvdata/qvdata_tool.h"

int main(int argc, char** argv) { return qv::data::run_qvdata(argc, argv, stdout, stderr); }
