var welcome=
'Willkommen im Shop \\ \'Grья\'';
