// The game's command line and runners are assembled here.
