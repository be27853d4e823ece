insert into T values (q'{a;b'c}');
SELECT Q'(x);'')' FROM R;
SELECT q'<;>' FROM R;
