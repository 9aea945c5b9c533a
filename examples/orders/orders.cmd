@rem Starts the order desk. Its settings, library and database are in this folder, which start is given as "...\."
@rem since a backslash before a closing quote would be read as a quote within the name.
@start "" /d "%~dp0." "%~dp0..\..\kovrun.exe" customers
