@rem Starts the order desk. Its settings, library and database are in this folder.
@start "" /d "%~dp0" "%~dp0..\..\kovrun.exe" customers
