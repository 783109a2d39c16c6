#pragma once
// Qt-free: the choice is tested on every platform, the list comes from the Windows registry.

#include <string>
#include <vector>

struct SqlServerDriver {
    std::string name;
    // Connection-string attributes this driver needs to behave like the others, e.g. "Encrypt=no;".
    std::string attributes;
    // FreeTDS reaches a server by host and port attributes, not by the "tcp:host\\instance,port" form
    // of Microsoft's drivers.
    bool freeTds = false;
};

// The newest SQL Server driver among the installed ODBC drivers: "ODBC Driver N for SQL Server" with the
// highest N, then the newest "SQL Server Native Client", then FreeTDS's "FreeTDS" driver, then the old
// "SQL Server" driver (which cannot speak to current servers' encryption). With none of
// them, "ODBC Driver 17 for SQL Server", so that the driver manager's error names a driver to install.
SqlServerDriver chooseSqlServerDriver(const std::vector<std::string>& installed);
