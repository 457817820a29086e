#pragma once

namespace tw {
class Dashboard;
}

// The dashboard on the race controller's dashboardCanvas, or null when there is none.
tw::Dashboard* FindModeDashboard();
