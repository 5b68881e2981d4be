#pragma once

// The parameter object handed through to a report library. It carries nothing: the program
// passes it along without ever filling it in.
class TReportParams {};
