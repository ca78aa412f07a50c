var welcome=
'Willkommen bei Jörg\'s \\ Kerzen ¤€ÿ';
