"""A short tour of velmora: types and their uids."""

from velmora import Application, Variable

person = Variable("Person")
company = Variable("Company")
works_for = Application(person, company)

print("type:", works_for, "uid:", works_for.uid()[:16])
print("input:", works_for.left, "output:", works_for.right)
print("equal to a rebuilt copy:", works_for == Application(Variable("Person"), Variable("Company")))
