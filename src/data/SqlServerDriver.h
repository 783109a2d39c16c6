#pragma once
// Qt-free: the choice is tested on every platform, the list comes from the Windows registry.

#include <string>
#include <vector>

struct SqlServerDriver {
    std::string name;
    // Connection-string attributes this driver needs to behave like the others, e.g. "Encrypt=no;".
    std::string attributes;
};

// The newest SQL Server driver among the installed ODBC drivers: "ODBC Driver N for SQL Server" with the
// highest N, then the newest "SQL Server Native Client", then the old "SQL Server" driver. With none of
// them, "ODBC Driver 17 for SQL Server", so that the driver manager's error names a driver to install.
SqlServerDriver chooseSqlServerDriver(const std::vector<std::string>& installed);
